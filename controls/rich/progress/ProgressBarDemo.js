// The progress bar's gesture on the demonstration page (this kind's script, joined after
// the host's client script): a click posts the value at that point of the bar.
qz.look('Bar', {
  bind(c) {
    c.on('progress.qz-bar', 'click', (bar, event) => {
      const box = bar.getBoundingClientRect();
      const low = Number(bar.dataset.min || 0);
      const share = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
      return qz.post(c.alias, String(Math.round(low + share * (Number(bar.max) - low))));
    });
  },
});
