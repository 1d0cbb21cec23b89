// The combo box's gestures on the demonstration page, which the list's rows share
// (ListDemo.js): this kind's script, joined after standins/httphost/client/qzclient.js.
(function () {
  // A choice posts its row (from 1); the rows the module answers replace the options,
  // and its statements act on the select.
  qz.look('ComboBox', {
    bind(c) {
      c.on('select', 'change', (select) => qz.post(c.alias, String(select.selectedIndex + 1)));
    },
    parts: {
      OPTIONS(c, options) {
        const select = c.element.querySelector('select');
        select.textContent = '';
        for (const option of options.children) {
          if (option.nodeName === 'OPTION') select.appendChild(new Option(option.textContent));
        }
      },
    },
    target: (c) => c.element.querySelector('select'),
  });
})();
