// The button's and the link's gestures on the demonstration page (this kind's script,
// joined after the stand-in host's client, standins/httphost/client/qzclient.js).
(function () {
  // A click posts the caption the control shows; a link among a bar's links (side by
  // side), once the module answered it, is the one shown.
  const clicked = {
    bind(c) {
      c.on('button.qz-prop, a.qz-prop', 'click', (node) =>
        qz.post(c.alias, node.textContent).then((applied) => {
          const bar = c.section.closest('.qz-across');
          if (bar) {
            for (const link of bar.querySelectorAll('a[aria-current]')) link.removeAttribute('aria-current');
            node.setAttribute('aria-current', 'page');
          }
          return applied;
        }));
    },
  };
  qz.look('Button', clicked);
  qz.look('Link', clicked);
})();
