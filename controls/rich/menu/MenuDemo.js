// The menu's gesture on the demonstration page (this kind's script, joined after the
// host's client script): an option posts its path.
qz.look('Menu', {
  bind(c) {
    c.on('.qz-menu a[data-path]', 'click', (option) => qz.post(c.alias, option.dataset.path));
  },
});
