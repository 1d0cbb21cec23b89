// The popup's gestures on the demonstration page (this kind's script, joined after the
// host's client script): its button posts it visible, its own button posts it hidden.
qz.look('Popup', {
  bind(c) {
    c.on('button.qz-open', 'click', () => qz.post(c.alias, '1'));
    c.on('button.qz-close', 'click', () => qz.post(c.alias, '0'));
  },
});
