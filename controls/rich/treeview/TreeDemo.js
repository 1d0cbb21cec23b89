// The tree view's gestures on the demonstration page (this kind's script, joined after
// the host's client script). A click on a node's sign posts the expanded nodes with the
// node's state changed, one on its text posts them with the node as the selected one;
// the module answers the tree again, its nodes (as it wrote them: it escapes every text
// in them) and its lists. The node's handlers (the framework's script) run here only
// through the page's own reading of them, never as the page's own script.
(function () {
  // A handler the module wrote on a node, run with what it addresses given by the page:
  // the tree's hidden inputs (the selected path and its plain form) and the framework's
  // functions (the node whose state changes). Answers what the handler set.
  function runNodeHandler(alias, text) {
    const set = {};
    const input = (name) => ({
      set value(value) {
        set[name] = String(value);
      },
    });
    qz.runHandler(text, {
      _PAGE_: {[alias + '_AS']: input('selected'), [alias + '_ASN']: input('plain')},
      ['ChgState_' + alias]: (path) => {
        set.toggled = String(path);
      },
      NdExp: () => {},
      Obj: () => ({onclick() {}}),
    });
    return set;
  }
  qz.look('Tree', {
    bind(c) {
      // One post after the other, so that the answers show in the order of the uses (a
      // double-click selects the node, then unfolds it).
      let posts = Promise.resolve();
      const postTree = (expanded, selected) => {
        const fields = {alias: c.alias, value: expanded.length > 0 ? expanded.join('%26%26') : "''"};
        if (selected) fields.select = selected;
        const posted = posts.then(() => qz.send(c.alias, new URLSearchParams(fields)));
        posts = posted.catch(() => 0);
        return posted;
      };
      c.element.addEventListener(
        'click',
        (event) => {
          const tree = c.element.querySelector('.qz-tree');
          const node = tree && event.target.closest('img[id^="PLS_T"], a');
          if (!node || !tree.contains(node)) return;
          event.preventDefault();
          event.stopPropagation();
          const handler = node.getAttribute('onclick') || node.getAttribute('data-onclick');
          if (!handler) return;
          const set = runNodeHandler(c.alias, handler);
          const expanded = (tree.dataset.expanded || '').split('%26%26').filter((path) => path && path !== "''");
          if (node.tagName === 'IMG' && set.toggled !== undefined) {
            const at = expanded.indexOf(set.toggled);
            if (at >= 0) expanded.splice(at, 1);
            else expanded.unshift(set.toggled);
            qz.use(postTree(expanded));
          } else if (node.tagName === 'A' && set.selected) {
            qz.use(postTree(expanded, set.selected));
          }
        },
        true);
    },
    // Its part: its nodes, and the lists the browser posts back.
    parts: {
      TREEVIEW(c, part) {
        const tree = c.element.querySelector('.qz-tree');
        if (!tree) return;
        for (const item of part.children) {
          if (item.nodeName === 'SELECT') tree.dataset.selected = item.textContent;
          else if (item.nodeName === 'DEROULE') tree.dataset.expanded = item.textContent;
          else if (item.nodeName === 'NOEUDS') tree.innerHTML = item.textContent;
        }
      },
    },
  });
})();
