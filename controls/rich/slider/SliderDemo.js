// The sliders' gesture on the demonstration page (this kind's script, joined after the
// host's client script): a change posts the value, or a range's two ends in order.
(function () {
  const slid = {
    bind(c) {
      c.on('input.qz-range', 'change', () => {
        const ends = Array.from(c.element.querySelectorAll('input.qz-range'), (input) => Number(input.value));
        if (ends.length === 2 && ends[0] > ends[1]) ends.reverse();
        return qz.post(c.alias, ends.join(','));
      });
    },
  };
  qz.look('Range', slid);
  qz.look('Range2', slid);
})();
