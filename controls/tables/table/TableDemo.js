// The gestures on rows and columns on the demonstration page (tables, loopers, tree-view
// tables: this kind's script, joined after the host's client script). A row's click
// posts the browser's state of the rows (",,<row>..1"), which selects it, and the row is
// marked once the page's code took the pick; a looper's line posts its number (from 1)
// as the module's line script does, and the lines are shown again with the module's
// current line marked. A tree's node sign posts the rows' states with the node folded or
// unfolded, and the rows are shown again as the module holds them. The window's buttons,
// the columns' titles and the search ask the module for a window of rows (three a page,
// sorted by a title's column, a second click reversing the order, or from the row the
// search finds), which its answer holds. A click in what a row holds of another control
// (a calendar's days) is that control's.
(function () {
  const pageRows = 3;
  // A row marked as the one picked, alone in its table.
  function markRow(row) {
    for (const other of row.parentNode.querySelectorAll(':scope > tr.qz-current')) {
      other.classList.remove('qz-current');
      other.removeAttribute('aria-current');
    }
    row.classList.add('qz-current');
    row.setAttribute('aria-current', 'true');
  }
  // The rows of a table part (<LISTE> or <LIGNES>), as text; a window's first row
  // ("DEBUT", from 1) when the part says it; the rows the module holds selected marked.
  function showRows(c, part) {
    const body = c.element.querySelector('table.qz-rows tbody');
    const rows = part.nodeName === 'LIGNES' ? part : part.querySelector('LIGNES');
    if (!body || !rows) return;
    const lines = Array.from(rows.children).filter((row) => row.nodeName === 'LIGNE');
    if (!lines.some((row) => row.querySelector('COLONNE'))) return;
    body.textContent = '';
    if (part.hasAttribute('DEBUT')) c.section.dataset.start = String(Number(part.getAttribute('DEBUT')) - 1);
    const selected = new Set(Array.from(part.querySelectorAll('SELECTIONS > SELECTION'), (row) => row.textContent));
    for (const line of lines) {
      const row = body.insertRow();
      if (selected.has(line.getAttribute('NUMERO'))) markRow(row);
      for (const cell of line.children) {
        if (cell.nodeName === 'COLONNE') row.insertCell().textContent = cell.textContent;
      }
    }
  }
  function requestWindow(c, start, search) {
    const section = c.section;
    section.dataset.start = String(start);
    const fields = {alias: c.alias, window: [start, pageRows, section.dataset.column || -1, section.dataset.order || 0].join()};
    if (search) fields.search = search;
    return qz.send(c.alias, new URLSearchParams(fields));
  }
  qz.look('Table', {
    parts: {LIGNES: showRows, LISTE: showRows},
    bind(c) {
      const body = () => c.element.querySelector('table.qz-rows tbody');
      c.on('button.qz-node', 'click', (sign) => {
        const entries = Array.from(body().querySelectorAll('tr[data-row]'), (row) => {
          const own = row.querySelector('button.qz-node');
          const folded = own ? (own === sign) !== (own.dataset.folded === '1') : false;
          return row.dataset.row + '..' + (folded ? '1' : '0');
        });
        return qz.post(c.alias, ',,' + entries.join(';')).then(() => qz.refreshPart(c.alias, 'rows', body()));
      });
      c.on('table.qz-rows tbody tr', 'click', (row, event) => {
        if (event.target.closest('button.qz-node, .qz-held')) return null;
        const number = Number(c.section.dataset.start || 0) + row.sectionRowIndex;
        if (row.closest('table.qz-rows').dataset.line === 'number') {
          return qz.post(c.alias, String(number + 1)).then(async (applied) => {
            await qz.refreshPart(c.alias, 'rows', body());
            return applied;
          });
        }
        return qz.post(c.alias, ',,' + number + '..1').then((applied) => {
          if (row.isConnected && !c.section.querySelector(':scope > .qz-message').textContent) markRow(row);
          return applied;
        });
      });
      c.on('.qz-window button', 'click', (button) =>
        requestWindow(c, Math.max(0, Number(c.section.dataset.start || 0) + Number(button.dataset.page) * pageRows)));
      c.on('th[data-column]', 'click', (title) => {
        const section = c.section;
        const same = section.dataset.column === title.dataset.column;
        section.dataset.order = same && section.dataset.order === '0' ? '1' : '0';
        section.dataset.column = title.dataset.column;
        return requestWindow(c, 0);
      });
      c.on('.qz-search', 'change', (field) => {
        if (!c.section.dataset.column) c.section.dataset.column = '0';
        return requestWindow(c, 0, field.value);
      });
    },
  });
})();
