// The option kinds' gestures on the demonstration page: check boxes, radio buttons and
// the switch (this kind's script, joined after standins/httphost/client/qzclient.js).
(function () {
  const boxes = (c) => Array.from(c.element.querySelectorAll('.qz-options input'));
  // The options' captions and ticks as the module answered them.
  const parts = {
    OPTIONS(c, options) {
      const labels = c.element.querySelectorAll('.qz-options label');
      let i = 0;
      for (const option of options.children) {
        if (option.nodeName !== 'OPTION' || i >= labels.length) continue;
        labels[i].querySelector('span').textContent = option.textContent;
        if (option.hasAttribute('COCHE')) labels[i].querySelector('input').checked = option.getAttribute('COCHE') === '1';
        ++i;
      }
    },
  };
  // A tick posts the sum of the ticked options' bits; the module's statements address
  // the options from 1.
  qz.look('CheckBoxes', {
    parts,
    bind(c) {
      c.on('.qz-options input[type=checkbox]', 'change', () =>
        qz.post(c.alias, String(boxes(c).reduce((bits, box) => bits + (box.checked ? Number(box.value) : 0), 0))));
    },
    target: (c) => [null].concat(boxes(c)),
  });
  // A choice posts its option's value; the value the module answers is the index (from
  // 0) of the option chosen, as its statements address them.
  qz.look('Radios', {
    parts,
    bind(c) {
      c.on('.qz-options input[type=radio]', 'change', (box) => qz.post(c.alias, box.value));
    },
    property(c, num, text) {
      const chosen = boxes(c)[Number(text)];
      if (num === '1' && chosen) chosen.checked = true;
    },
    target: boxes,
  });
  // A switch posts its state's text; its box follows the value answered.
  qz.look('Switch', {
    bind(c) {
      c.on('.qz-switch input', 'change', (box) => qz.post(c.alias, box.checked ? box.dataset.on : box.dataset.off));
    },
    property(c, num, text) {
      const box = c.element.querySelector('.qz-switch input');
      if (box && num === '1') box.checked = text === box.dataset.on;
    },
  });
})();
