// The dashboard's gestures on the demonstration page (this kind's script, joined after
// the host's client script). A widget's buttons post the arrangement as the dashboard's
// script does, with event 19 (moved) or 20 (resized), "widget,changed,document": every
// widget with its page, cell, spans and visibility, the widget one row lower (a move) or
// one column wider (a resize). The widgets are shown again as the module holds them (the
// host writes them, every text escaped).
qz.look('Dashboard', {
  bind(c) {
    c.on('button.qz-move, button.qz-resize', 'click', async (button) => {
      const list = c.element.querySelector('ol.qz-widgets');
      const index = Number(button.closest('li.qz-widget').dataset.index);
      const move = button.classList.contains('qz-move');
      const arrangement = Array.from(list.querySelectorAll('li.qz-widget'), (item, i) => {
        const widget = {
          m_sNomFI: item.dataset.page,
          m_bVisible: item.dataset.visible === '1',
          m_nColonne: Number(item.dataset.column),
          m_nLigne: Number(item.dataset.row),
          m_nLargeur: Number(item.dataset.columns),
          m_nHauteur: Number(item.dataset.rows),
        };
        if (i === index && move) widget.m_nLigne += 1;
        if (i === index && !move) widget.m_nLargeur += 1;
        return widget;
      });
      let applied = 1;
      try {
        await qz.postEvent(c.alias, move ? 19 : 20, index + ',1,' + JSON.stringify(arrangement));
      } catch (error) {
        applied = 0;
      }
      await qz.refreshPart(c.alias, 'widgets', list);
      return applied;
    });
  },
});
