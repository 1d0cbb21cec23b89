// The tab control's and the banner's gesture on the demonstration page (this kind's
// script, joined after the host's client script): a tab posts its pane's number.
qz.look('Tabs', {
  bind(c) {
    c.on('.qz-tabs button', 'click', (tab) => qz.post(c.alias, tab.dataset.pane));
  },
});
