// The rating's gesture on the demonstration page: a star posts its number (this kind's
// script, joined after the host's client script).
qz.look('Stars', {
  bind(c) {
    c.on('button.qz-star', 'click', (star) => qz.post(c.alias, star.dataset.star));
  },
});
