// The collapsible pane's gesture on the demonstration page (this kind's script, joined
// after the host's client script): its caption posts the state it asks for; the pane
// opens or closes as the module then holds it.
qz.look('Fold', {
  bind(c) {
    c.on('.qz-fold summary', 'click', (summary) => qz.post(c.alias, summary.closest('details.qz-fold').open ? '0' : '1'));
  },
});
