// The browser test's run. First the values of the page's run list, posted one after the
// other to their controls. Then what a user does with each kind, through the page's own
// elements and the client's handlers: types and posts, ticks, picks, switches, clicks
// buttons, links and an area, selects a table's row, pages and sorts the table, folds
// and unfolds the tree's nodes, pages the table through its pager, unfolds a node of
// the tree view and selects one, moves the scheduler's appointment to another room,
// moves a dashboard's widget and tries to widen it, types into the rich text, sends a
// file. At the end the
// state the elements show (values, ticks, selections) is written into their attributes,
// so that the dumped page carries it, and the body's data-run says "done" or "failed".
'use strict';
(async function () {
  const count = {posts: 0};
  function element(alias, selector) {
    const section = document.querySelector('section.qz-control[data-alias="' + alias + '"]');
    return section.querySelector('.qz-element ' + selector);
  }
  // The link of the tree view's node whose text is `text`.
  function treeNode(text) {
    return Array.from(element('ARBRE_Rayons', '.qz-tree').querySelectorAll('a')).find((a) => a.textContent === text);
  }
  async function done() {
    await window.qzLast;
    ++count.posts;
  }
  const uses = [
    async () => {
      const field = element('SAI_Nom', 'input');
      field.value = 'Dupont & fils';
      element('SAI_Nom', 'form').requestSubmit();
    },
    async () => element('INT_Options', 'label:nth-of-type(2) input').click(),
    async () => element('SEL_Mode', 'label:nth-of-type(3) input').click(),
    async () => element('INTER_Actif', 'input').click(),
    async () => {
      const list = element('SEL_Pays', 'select');
      list.selectedIndex = 1;
      list.dispatchEvent(new Event('change'));
    },
    async () => {
      const combo = element('COMBO_Ville', 'select');
      combo.selectedIndex = 2;
      combo.dispatchEvent(new Event('change'));
    },
    async () => element('BTN_Valider', 'button').click(),
    async () => element('LIEN_Aide', 'a').click(),
    async () => element('MAP_Carte', 'area[data-area="2"]').click(),
    async () => element('TABLE_Commandes', 'tbody tr:nth-child(2) td').click(),
    async () => element('TABLE_Commandes', 'button[data-page="1"]').click(),
    async () => element('TABLE_Commandes', 'th[data-column="0"]').click(),
    // The tree's nodes: both folded through the module, then the first unfolded again.
    async () => element('TVT_Rayons', 'tr[data-row="0"] button.qz-node').click(),
    async () => element('TVT_Rayons', 'tr[data-row="3"] button.qz-node').click(),
    async () => element('TVT_Rayons', 'tr[data-row="0"] button.qz-node').click(),
    // The pager's link to the table's third page (rows 4 and 5).
    async () => element('PGR_Commandes', '.qz-html a[href$="=4"]').click(),
    // The tree view's node "Librairie": unfolded through the module, then its child
    // whose text is markup selected.
    async () => treeNode('Librairie').closest('table').querySelector('img[id^="PLS_T"]').click(),
    async () => treeNode('<img id="qz-injected" src=x onerror="document.body.dataset.pwned=1">').click(),
    // The scheduler's first appointment, "Cours" in the first room on 5 March 2024 at
    // 09:00, moved to the second room at 11:00, as the agenda's script posts it.
    async () => window.qzAgendaMove('SCH_Salles', 1, Date.UTC(2024, 2, 5, 11, 0), 1),
    // The dashboard's second widget: one row lower (the page's code allows moves), then
    // one column wider (a resize, which it does not allow: the module refuses it).
    async () => element('TDB_Accueil', 'li.qz-widget[data-index="1"] button.qz-move').click(),
    async () => element('TDB_Accueil', 'li.qz-widget[data-index="1"] button.qz-resize').click(),
    async () => {
      element('RTA_Texte', 'textarea').value = 'ligne 1\nligne 2';
      element('RTA_Texte', 'form').requestSubmit();
    },
    async () => {
      const files = new DataTransfer();
      files.items.add(new File(['bonjour'], 'note.txt', {type: 'text/plain'}));
      element('UPL_Fichier', 'input').files = files.files;
      element('UPL_Fichier', 'form').requestSubmit();
    },
  ];
  try {
    for (const item of document.querySelectorAll('#qz-run li')) {
      await window.qzPost(item.dataset.alias, item.dataset.value);
      ++count.posts;
    }
    for (const use of uses) {
      await use();
      await done();
    }
    for (const field of document.querySelectorAll('.qz-element input, .qz-element textarea')) {
      if (field.type === 'checkbox' || field.type === 'radio') field.toggleAttribute('checked', field.checked);
      else if (field.type !== 'file') field.setAttribute('value', field.value);
    }
    for (const option of document.querySelectorAll('.qz-element option')) option.toggleAttribute('selected', option.selected);
    document.getElementById('qz-status').textContent = 'run done: ' + count.posts + ' post(s)';
    document.body.dataset.run = 'done';
  } catch (error) {
    document.getElementById('qz-status').textContent += ' (run failed: ' + error + ')';
    document.body.dataset.run = 'failed';
  }
})();
