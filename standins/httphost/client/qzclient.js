// The stand-in host's client script: what a user does with a control posts it, and the
// module's AJAX answer, read with the browser's XML parser, is applied to the page part
// by part, as the framework's client applies it:
// - a control's <PROP> values: into its element (a field's value, a caption, an image),
//   always as text; the values of other properties are listed under it;
// - a control's <OPTIONS>: the captions and ticks of its options, the rows of its list;
// - a control's <JS> statements: run on the control's element (the module writes them
//   and escapes the texts in them); the answer's own <JS>: run in the page;
// - <LISTE> and <LIGNES>: the rows of the table a window request was for;
// - a control's <TREEVIEW>: a tree view's nodes as the module wrote them (the module
//   escapes every text in them), its expanded nodes and its selected one;
// - <REDIR>: the page goes to the address (http, https or the site's own);
// - <RESULTAT>: shown in the status line.
// A dashboard's widgets post their arrangement as the dashboard's script does; the page
// then shows the widgets as the module holds them (the host writes them, every text
// escaped). After a use, the control's section says what the page's code said at the
// control (its effect under it, a refusal as its message), or else what the answer
// changed at other controls, and lists the parts of the answer (its fold, as text).
// The framework's functions that the module's markup calls (Obj) are defined here.
// Nothing else of an answer is run, and no text is ever inserted as markup, but the
// value of a control that shows a fragment of the module's own (a pager's or a site
// map's links, in a ".qz-html" element): the module writes it and escapes every text in
// it.
'use strict';
(function () {
  const ajaxAddress = document.body.dataset.ajax;
  const status = document.getElementById('qz-status');
  const sections = new Map();
  // Every control: a section of the page, or a control inside another's section (its
  // element follows the holder's, never inside it).
  for (const section of document.querySelectorAll('.qz-control')) sections.set(section.dataset.alias, section);

  function report(text) {
    status.textContent = text;
  }

  function charsetOf(contentType) {
    const found = /;\s*charset=([^;]+)/i.exec(contentType);
    return found ? found[1].trim() : 'utf-8';
  }

  // An address the page may go to or load: the site's own, or http and https ones.
  function safeAddress(text) {
    if (!text) return null;
    try {
      const url = new URL(text, location.href);
      return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
    } catch (error) {
      return null;
    }
  }

  // The slot of property `num` in the control's list of other answered values.
  function listedSlot(section, num) {
    const list = section.querySelector(':scope > details .qz-props, :scope > .qz-props');
    for (const slot of list.querySelectorAll('.qz-prop')) {
      if (slot.dataset.prop === num) return slot;
    }
    const line = document.createElement('div');
    line.appendChild(document.createTextNode(num + ': '));
    const slot = document.createElement('span');
    slot.className = 'qz-prop';
    slot.dataset.prop = num;
    line.appendChild(slot);
    list.appendChild(line);
    return slot;
  }

  function applyProperty(section, num, text) {
    const element = section.querySelector(':scope > .qz-element');
    const fragment = element.querySelector('.qz-html');
    if (fragment && (num === '1' || num === '21')) fragment.innerHTML = text;
    const slot = element.querySelector('.qz-prop[data-prop="' + num + '"]');
    if (slot && (slot.tagName === 'INPUT' || slot.tagName === 'TEXTAREA')) {
      slot.value = text;
      slot.setAttribute('value', text);
      if (slot.tagName === 'TEXTAREA') slot.textContent = text;
    } else if (slot) {
      slot.textContent = text;
    } else {
      listedSlot(section, num).textContent = text;
    }
    // A switch's box follows its value, a radio button's group its displayed index (from
    // 0); an image shows a file of the site folder.
    const box = element.querySelector('.qz-switch input');
    if (box && num === '1') box.checked = text === box.dataset.on;
    const radios = element.querySelectorAll('.qz-options input[type=radio]');
    if (radios.length > 0 && num === '1' && radios[Number(text)]) radios[Number(text)].checked = true;
    // An image and a frame show a file of the site folder.
    const siteFile = /^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,63}$/.test(text) ? '/site/' + text : null;
    const image = element.querySelector('img.qz-image');
    if (image && (num === '1' || num === '34') && siteFile) {
      image.src = siteFile;
      const full = image.closest('a.qz-thumb');
      if (full) full.href = siteFile;
    } else if (image && num === '34' && /^https?:\/\//i.test(text) && safeAddress(text)) {
      image.src = safeAddress(text);
    }
    const frame = element.querySelector('iframe.qz-frame');
    if (frame && (num === '1' || num === '21')) frame.setAttribute('src', siteFile || 'about:blank');
    // A map's markers and a video's file, from the state the module answered.
    const state = stateOf(text);
    const plot = element.querySelector('.qz-plot');
    const markers = state && findKey(state, 'm_tabMarqueurs');
    if (plot && Array.isArray(markers)) drawMarkers(plot, markers);
    const video = element.querySelector('video.qz-video');
    const file = state && findKey(state, 'sFichier');
    // A video plays a file of the site folder, as the host shows it.
    const played = typeof file === 'string' && /^\/?([A-Za-z0-9_-][A-Za-z0-9_.-]{0,63})$/.exec(file);
    if (video && played) {
      let source = video.querySelector('source');
      if (!source) source = video.appendChild(document.createElement('source'));
      source.setAttribute('src', '/site/' + played[1]);
      video.load();
    }
    // A picture the module draws is asked for again when the answer touches it.
    const picture = element.querySelector('img.qz-picture');
    if (picture) picture.src = picture.src.replace(/&n=\d+$/, '') + '&n=' + Date.now();
  }

  // What a control's statements act on: its element, or for options the list of their
  // boxes (check boxes from 1, radio buttons from 0).
  function statementTarget(section) {
    const element = section.querySelector(':scope > .qz-element');
    const select = element.querySelector('select');
    if (select) return select;
    const boxes = Array.from(element.querySelectorAll('.qz-options input'));
    if (boxes.length > 0) return boxes[0].type === 'checkbox' ? [null].concat(boxes) : boxes;
    return element.querySelector('input, textarea, button, a, img, iframe, span') || element;
  }

  function applyOptions(section, options) {
    const element = section.querySelector(':scope > .qz-element');
    const select = element.querySelector('select');
    if (select) {
      select.textContent = '';
      for (const option of options.children) {
        if (option.nodeName !== 'OPTION') continue;
        select.appendChild(new Option(option.textContent));
      }
      return;
    }
    const labels = element.querySelectorAll('.qz-options label');
    let i = 0;
    for (const option of options.children) {
      if (option.nodeName !== 'OPTION' || i >= labels.length) continue;
      labels[i].querySelector('span').textContent = option.textContent;
      if (option.hasAttribute('COCHE')) labels[i].querySelector('input').checked = option.getAttribute('COCHE') === '1';
      ++i;
    }
  }

  // The rows of a table part (<LISTE> or <LIGNES>), as text; a window's first row
  // ("DEBUT", from 1) when the part says it.
  function applyRows(section, part) {
    const body = section && section.querySelector('table.qz-rows tbody');
    if (!body) return;
    const rows = part.nodeName === 'LIGNES' ? part : part.querySelector('LIGNES');
    if (!rows) return;
    const lines = Array.from(rows.children).filter((row) => row.nodeName === 'LIGNE');
    if (!lines.some((row) => row.querySelector('COLONNE'))) return;
    body.textContent = '';
    if (part.hasAttribute('DEBUT')) section.dataset.start = String(Number(part.getAttribute('DEBUT')) - 1);
    // The rows the module holds selected are marked.
    const selected = new Set(Array.from(part.querySelectorAll('SELECTIONS > SELECTION'), (row) => row.textContent));
    for (const line of lines) {
      const row = body.insertRow();
      if (selected.has(line.getAttribute('NUMERO'))) markRow(row);
      for (const cell of line.children) {
        if (cell.nodeName === 'COLONNE') row.insertCell().textContent = cell.textContent;
      }
    }
  }

  // A row marked as the one picked, alone in its table.
  function markRow(row) {
    for (const other of row.parentNode.querySelectorAll(':scope > tr.qz-current')) {
      other.classList.remove('qz-current');
      other.removeAttribute('aria-current');
    }
    row.classList.add('qz-current');
    row.setAttribute('aria-current', 'true');
  }

  // A tree view's part: its nodes, and the lists the browser posts back.
  function applyTree(section, part) {
    const tree = section.querySelector('.qz-tree');
    if (!tree) return;
    for (const item of part.children) {
      if (item.nodeName === 'SELECT') tree.dataset.selected = item.textContent;
      else if (item.nodeName === 'DEROULE') tree.dataset.expanded = item.textContent;
      else if (item.nodeName === 'NOEUDS') tree.innerHTML = item.textContent;
    }
  }

  // A handler the module wrote on a tree view's node, run with what it addresses given
  // by the client: the page's hidden inputs of the tree (the selected path and its
  // plain form) and the framework's functions (the node whose state changes). Answers
  // what the handler set.
  function runTreeHandler(alias, text) {
    const set = {};
    const input = (name) => ({
      set value(value) {
        set[name] = String(value);
      },
    });
    const page = {[alias + '_AS']: input('selected'), [alias + '_ASN']: input('plain')};
    const toggle = (path) => {
      set.toggled = String(path);
    };
    new Function('_PAGE_', 'ChgState_' + alias, 'NdExp', 'Obj', text)(page, toggle, () => {}, () => ({onclick() {}}));
    return set;
  }

  // A value as a line of text: markup the module wrote is named by its size, not shown.
  function lineOf(text) {
    const flat = text.replace(/\s+/g, ' ').trim();
    if (/<[A-Za-z][^>]*>/.test(flat)) return 'HTML, ' + (text.length >= 1024 ? (text.length / 1024).toFixed(1) + ' KB' : text.length + ' bytes');
    return flat.length > 120 ? flat.slice(0, 117) + '\u2026' : flat;
  }
  // A part of a control's answer as a line: a property by its number, the options'
  // captions, the rows' count, a statement, the tree's nodes.
  function partLine(item) {
    switch (item.nodeName) {
      case 'PROP': return 'property ' + item.getAttribute('NUM') + ': ' + lineOf(item.textContent);
      case 'OPTIONS':
        return 'options: ' + Array.from(item.children, (option) =>
          option.textContent + (option.getAttribute('COCHE') === '1' ? ' (ticked)' : '')).join(', ');
      case 'LIGNES': return 'rows: ' + Array.from(item.children).filter((row) => row.nodeName === 'LIGNE').length;
      case 'JS': return 'statement: ' + lineOf(item.textContent);
      case 'TREEVIEW': return 'tree: its nodes and lists';
      default: return item.nodeName.toLowerCase() + ': ' + lineOf(item.textContent);
    }
  }
  // What the module answered for a control, under it: one line a part, as text.
  function listAnswer(section, lines) {
    const list = section.querySelector(':scope > details .qz-answered');
    if (!list) return;
    list.textContent = '';
    for (const line of lines) list.appendChild(document.createElement('li')).textContent = line;
  }
  // The title a control is shown under.
  function headingOf(section) {
    const title = section.querySelector(':scope > h2, :scope > .qz-label');
    return title ? title.textContent : section.dataset.alias;
  }

  function runStatement(target, text) {
    // The module's own statement, run on the control's element.
    new Function('qzElement', 'qzElement' + text)(target);
  }

  // Posts the fields (an URLSearchParams or a FormData); answers the number of parts
  // applied, or throws with what the host or the module answered instead.
  async function send(alias, body) {
    const response = await fetch(ajaxAddress, {method: 'POST', body});
    const contentType = response.headers.get('Content-Type') || '';
    const text = new TextDecoder(charsetOf(contentType)).decode(await response.arrayBuffer());
    const message = sections.get(alias) && sections.get(alias).querySelector(':scope > .qz-message');
    if (!response.ok || !/^text\/xml\b/i.test(contentType)) {
      // The module's refusal, at the control, in the page's words with the module's reason.
      const reason = text.trim().replace(/^The module refused the value of [^:]*: /, '').replace(/\.$/, '');
      if (message) message.textContent = 'Not taken: ' + reason.charAt(0).toLowerCase() + reason.slice(1) + '.';
      if (sections.get(alias)) listAnswer(sections.get(alias), ['refused (' + response.status + '): ' + lineOf(text)]);
      report(alias + ': refused (' + response.status + '): ' + text);
      throw new Error('answer ' + response.status);
    }
    if (message) message.textContent = '';
    const xml = new DOMParser().parseFromString(text, 'application/xml');
    const root = xml.documentElement;
    if (xml.getElementsByTagName('parsererror').length > 0 || root.nodeName !== 'ZAJAX') {
      report('unreadable answer: ' + text);
      throw new Error('unreadable answer');
    }
    let applied = 0;
    let result = null;
    // What the use changed elsewhere (what the page's code read back, for one), shown at
    // the control used.
    const elsewhere = [];
    for (const part of root.children) {
      if (part.nodeName === 'CHAMP') {
        const section = sections.get(part.getAttribute('ALIAS'));
        if (!section) continue;
        listAnswer(section, Array.from(part.children, partLine));
        if (part.getAttribute('ALIAS') !== alias) {
          for (const item of part.children) {
            // Values as a visitor reads them: no markup (a fragment shows itself), no state.
            const text = item.textContent;
            if (item.nodeName === 'PROP' && text.trim() !== '' && !stateOf(text) && !/<[A-Za-z][^>]*>/.test(text)) {
              elsewhere.push(headingOf(section) + ': ' + lineOf(text));
            }
          }
        }
        for (const item of part.children) {
          if (item.nodeName === 'PROP') applyProperty(section, item.getAttribute('NUM'), item.textContent);
          else if (item.nodeName === 'OPTIONS') applyOptions(section, item);
          else if (item.nodeName === 'JS') runStatement(statementTarget(section), item.textContent);
          else if (item.nodeName === 'LIGNES') applyRows(section, item);
          else if (item.nodeName === 'TREEVIEW') applyTree(section, item);
          else continue;
          ++applied;
        }
      } else if (part.nodeName === 'LISTE') {
        applyRows(sections.get(alias), part);
        ++applied;
      } else if (part.nodeName === 'JS') {
        new Function(part.textContent)();
        ++applied;
      } else if (part.nodeName === 'RESULTAT') {
        result = part.textContent;
      } else if (part.nodeName === 'REDIR') {
        const address = safeAddress(part.textContent);
        if (address) location.assign(address);
      }
    }
    report(alias + ': ' + applied + ' part(s) applied' + (result !== null ? '; result: ' + result : ''));
    const section = sections.get(alias);
    const effect = section && section.querySelector(':scope > .qz-effect');
    if (effect) effect.textContent = elsewhere.join(' \u00b7 ');
    // What the page's code said at the control (its own words), once the element is
    // asked for again: shown instead.
    if (section && !section.dataset.refresh && section.tagName === 'SECTION') {
      await refresh(alias, section, false);
      // A picture the module draws for it, asked for again: the use may have changed it.
      for (const picture of section.querySelectorAll(':scope > .qz-element img.qz-picture')) {
        picture.src = picture.src.replace(/&n=\d+$/, '') + '&n=' + Date.now();
      }
    }
    if (section && !root.querySelector('CHAMP[ALIAS="' + CSS.escape(alias) + '"]')) {
      listAnswer(section, ['nothing for this control' + (elsewhere.length > 0 ? '; ' + elsewhere.join('; ') : '')]);
    }
    if (section && section.dataset.refresh) await refresh(alias, section);
    // A pager's table: shown again at the page the module moved it to.
    const paged = section && section.dataset.also && sections.get(section.dataset.also);
    if (paged) await refreshRows(section.dataset.also, paged);
    return applied;
  }

  // A control whose look the module's state gives (its panes, its month, its stars...):
  // shown again, after the module's answer, as the host writes it from the module's state.
  // The element shown again unless `replace` is false; what the page's code said at the
  // control shown at it: an effect under it, a refusal as its message.
  async function refresh(alias, section, replace = true) {
    const address = ajaxAddress.replace('/ajax/', '/element/') + '?alias=' + encodeURIComponent(alias);
    const response = await fetch(address, {credentials: 'same-origin'});
    if (!response.ok) throw new Error('element ' + response.status);
    const parsed = document.createElement('template');
    parsed.innerHTML = await response.text();
    const said = parsed.content.querySelector('p.qz-said');
    if (said) {
      said.remove();
      const refused = said.dataset.refused === '1';
      section.querySelector(':scope > .qz-message').textContent = refused ? said.textContent : '';
      section.querySelector(':scope > .qz-effect').textContent = refused ? '' : said.textContent;
    }
    if (!replace) return;
    // Not under a pointer still pressed in it (a drag on a slider's track goes on over
    // the same inputs): once it is released.
    if (section.qzReleased) await section.qzReleased;
    section.querySelector(':scope > .qz-element').innerHTML = parsed.innerHTML;
    // A picture the module draws, asked for again (not the one the browser kept).
    for (const picture of section.querySelectorAll('.qz-element img.qz-picture')) picture.src += '&n=' + Date.now();
    markCalendar(section);
  }

  // A table's rows as the module holds them now.
  async function refreshRows(alias, section) {
    const address = ajaxAddress.replace('/ajax/', '/rows/') + '?alias=' + encodeURIComponent(alias);
    const response = await fetch(address, {credentials: 'same-origin'});
    if (!response.ok) throw new Error('rows ' + response.status);
    section.querySelector('table.qz-rows tbody').innerHTML = await response.text();
    markCalendar(section);
  }

  // A calendar's selected day, marked among the days the module wrote (in each row of a
  // looper whose rows hold a calendar).
  function markCalendar(section) {
    for (const calendar of section.querySelectorAll('.qz-calendar')) {
      for (const day of calendar.querySelectorAll('td[onclick]')) {
        const date = /'(\d{8})'/.exec(day.getAttribute('onclick'));
        day.classList.toggle('qz-on', !!date && date[1] === calendar.dataset.selected);
      }
    }
  }

  // The parts of a JSON state the module answered (a map's markers, a video's file),
  // null when the text is no JSON.
  function stateOf(text) {
    if (!/^\s*[[{]/.test(text)) return null;
    try {
      return JSON.parse(text);
    } catch (error) {
      return null;
    }
  }
  function findKey(value, key) {
    if (!value || typeof value !== 'object') return undefined;
    if (Object.prototype.hasOwnProperty.call(value, key)) return value[key];
    for (const inner of Object.values(value)) {
      const found = findKey(inner, key);
      if (found !== undefined) return found;
    }
    return undefined;
  }
  // A map's markers on its plot: each at its position in the plot's box, its name as text.
  function drawMarkers(plot, markers) {
    for (const old of plot.querySelectorAll('.qz-marker')) old.remove();
    const [south, north, west, east] = plot.dataset.box.split(',').map(Number);
    plot.dataset.markers = JSON.stringify(markers);
    for (const marker of markers) {
      const latitude = Number(marker.m_dLatitude);
      const longitude = Number(marker.m_dLongitude);
      if (!Number.isFinite(latitude) || !Number.isFinite(longitude)) continue;
      const dot = document.createElement('span');
      dot.className = 'qz-marker';
      dot.style.left = Math.min(100, Math.max(0, ((longitude - west) / (east - west)) * 100)) + '%';
      dot.style.top = Math.min(100, Math.max(0, ((north - latitude) / (north - south)) * 100)) + '%';
      dot.textContent = String(marker.m_sNom || '');
      plot.appendChild(dot);
    }
  }

  function post(alias, value) {
    return send(alias, new URLSearchParams({alias, value}));
  }
  function upload(alias, files) {
    const form = new FormData();
    form.append('alias', alias);
    for (const file of files) form.append('Filedata', file, file.name);
    return send(alias, form);
  }
  // The last post a use of the page made (the browser test waits for it).
  window.qzLast = Promise.resolve(0);
  function use(promise) {
    window.qzLast = promise;
    promise.catch(() => {});
  }
  // The framework's handle of a node of the page, as the module's markup calls it (a
  // tree view's node: a double-click on its text "clicks" its sign): its onclick() is a
  // click on the node, which the page's own handlers take.
  window.Obj = (id) => {
    const node = document.getElementById(String(id));
    return {
      onclick() {
        if (node) node.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));
      },
    };
  };
  // A post as a control's own handler makes it (the browser test's uses call it).
  window.qzPost = (alias, value) => {
    const promise = post(alias, value);
    use(promise);
    return promise;
  };
  window.qzUpload = upload;
  // An agenda's change as its script posts it: the value "first date,second date,
  // structure" (dates in milliseconds, both left out here) with the browser event.
  function postEvent(alias, event, value) {
    return send(alias, new URLSearchParams({alias, value, event: String(event)}));
  }
  // A calendar's day or month, as its script posts it: the event with the date under
  // the calendar's own parameter ("_JOUR": the day clicked, "_MOIS": the month shown).
  function postCalendar(alias, event, name, date) {
    return send(alias, new URLSearchParams({alias, value: date, event: String(event), param: alias + name + '=' + date}));
  }
  // The page's fields as the module's statements use them: a day of a calendar in a
  // looper's rows first makes its row the looper's value ("_PAGE_.<looper>.value=<row
  // from 1>;"), which is posted to the looper before the calendar's day.
  let rowValue = null;
  window._PAGE_ = new Proxy({}, {
    get(fields, alias) {
      if (typeof alias !== 'string' || !sections.has(alias)) return undefined;
      return {
        set value(row) {
          rowValue = {alias, row: String(row)};
        },
      };
    },
  });
  async function postInRow(row, alias, date) {
    await post(row.alias, row.row);
    const applied = await postCalendar(alias, 0, '_JOUR', date);
    await refreshRows(row.alias, sections.get(row.alias));
    return applied;
  }
  // The framework's object of a control, as the calendar's days call it.
  window.oGetObjetChamp = (alias) => ({
    OnJourClick(event, date) {
      const row = rowValue;
      rowValue = null;
      if (!/^\d{8}$/.test(String(date))) return;
      use(row ? postInRow(row, String(alias), String(date)) : postCalendar(String(alias), 0, '_JOUR', String(date)));
    },
  });
  // Moves an agenda's appointment (its identifier from 1) to a start and, for a
  // scheduler, a resource (its index): the agenda's event 10.
  window.qzAgendaMove = (alias, id, start, resource) => {
    const structure = {m_sID: String(id), m_oDateDebut: String(start)};
    if (resource !== undefined) structure.m_nRessource = String(resource);
    use(postEvent(alias, 10, ',,' + JSON.stringify(structure)));
  };

  // A dashboard's arrangement as its script posts it with event 19 (moved) or 20
  // (resized), "widget,changed,document": every widget with its page, cell, spans and
  // visibility, the one at `index` one row lower (a move) or one column wider (a
  // resize). The section shows what the module answered ("applied", or the host's text
  // of its refusal) and the widgets as the module holds them afterwards.
  async function postArrangement(alias, section, index, move) {
    const list = section.querySelector('ol.qz-widgets');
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
      await postEvent(alias, move ? 19 : 20, index + ',1,' + JSON.stringify(arrangement));
    } catch (error) {
      applied = 0;
    }
    const address = ajaxAddress.replace('/ajax/', '/widgets/') + '?alias=' + encodeURIComponent(alias);
    const response = await fetch(address, {credentials: 'same-origin'});
    if (!response.ok) throw new Error('widgets ' + response.status);
    list.innerHTML = await response.text();
    return applied;
  }

  for (const [alias, section] of sections) {
    const element = section.querySelector(':scope > .qz-element');
    const on = (selector, event, handler) => {
      for (const node of element.querySelectorAll(selector)) {
        node.addEventListener(event, (e) => {
          e.preventDefault && event !== 'change' && e.preventDefault();
          use(handler(node));
        });
      }
    };
    on('form.qz-send', 'submit', (form) => post(alias, form.elements.value.value));
    on('.qz-options input[type=checkbox]', 'change', () => {
      let bits = 0;
      for (const box of element.querySelectorAll('.qz-options input')) if (box.checked) bits += Number(box.value);
      return post(alias, String(bits));
    });
    on('.qz-options input[type=radio]', 'change', (box) => post(alias, box.value));
    on('.qz-switch input', 'change', (box) => post(alias, box.checked ? box.dataset.on : box.dataset.off));
    on('select', 'change', (select) => post(alias, String(select.selectedIndex + 1)));
    on('button.qz-prop, a.qz-prop', 'click', (node) =>
      post(alias, node.textContent).then((applied) => {
        // A link of a navigation bar, once the module answered it: the section shown.
        const bar = section.closest('.qz-across');
        if (bar) {
          for (const link of bar.querySelectorAll('a[aria-current]')) link.removeAttribute('aria-current');
          node.setAttribute('aria-current', 'page');
        }
        return applied;
      }));
    on('area[data-area]', 'click', (area) => post(alias, area.dataset.area));
    on('form.qz-upload', 'submit', (form) => upload(alias, form.elements.Filedata.files));
    // A tree's node sign: the browser's state of the tree's rows, the node folded or
    // unfolded, goes to the module, and the rows are shown again as the module holds them.
    function toggle(sign) {
      const body = element.querySelector('table.qz-rows tbody');
      const entries = Array.from(body.querySelectorAll('tr[data-row]'), (row) => {
        const own = row.querySelector('button.qz-node');
        const folded = own ? (own === sign) !== (own.dataset.folded === '1') : false;
        return row.dataset.row + '..' + (folded ? '1' : '0');
      });
      return post(alias, ',,' + entries.join(';')).then(async () => {
        const address = document.body.dataset.ajax.replace('/ajax/', '/rows/') + '?alias=' + encodeURIComponent(alias);
        const response = await fetch(address, {credentials: 'same-origin'});
        if (!response.ok) throw new Error('rows ' + response.status);
        body.innerHTML = await response.text();
      });
    }
    // A tree view's node: a click on its sign posts the expanded nodes with the node's
    // state changed, one on its text posts them with the node as the selected one;
    // the module answers the tree again. The node's handlers (the framework's script)
    // run here only through runTreeHandler, not as the page's own.
    const tree = element.querySelector('.qz-tree');
    if (tree) {
      // One post after the other, so that the answers show in the order of the uses (a
      // double-click selects the node, then unfolds it).
      let treePosts = Promise.resolve();
      const postTree = (expanded, selected) => {
        const fields = {alias, value: expanded.length > 0 ? expanded.join('%26%26') : "''"};
        if (selected) fields.select = selected;
        const posted = treePosts.then(() => send(alias, new URLSearchParams(fields)));
        treePosts = posted.catch(() => 0);
        return posted;
      };
      tree.addEventListener(
        'click',
        (event) => {
          const node = event.target.closest('img[id^="PLS_T"], a');
          if (!node || !tree.contains(node)) return;
          event.preventDefault();
          event.stopPropagation();
          const handler = node.getAttribute('onclick') || node.getAttribute('data-onclick');
          if (!handler) return;
          const set = runTreeHandler(alias, handler);
          const expanded = (tree.dataset.expanded || '').split('%26%26').filter((path) => path && path !== "''");
          if (node.tagName === 'IMG' && set.toggled !== undefined) {
            const at = expanded.indexOf(set.toggled);
            if (at >= 0) expanded.splice(at, 1);
            else expanded.unshift(set.toggled);
            use(postTree(expanded));
          } else if (node.tagName === 'A' && set.selected) {
            use(postTree(expanded, set.selected));
          }
        },
        true);
    }
    markCalendar(section);
    // A pointer pressed in the element: the element is shown again only after its release.
    element.addEventListener('pointerdown', () => {
      if (section.qzReleased) return;
      section.qzReleased = new Promise((done) => {
        const release = () => {
          window.removeEventListener('pointerup', release, true);
          window.removeEventListener('pointercancel', release, true);
          section.qzReleased = null;
          done();
        };
        window.addEventListener('pointerup', release, true);
        window.addEventListener('pointercancel', release, true);
      });
    });
    // The looks the module's state gives: what a click or a change posts.
    element.addEventListener('change', (event) => {
      const range = event.target.closest('input.qz-range');
      if (!range) return;
      const ends = Array.from(element.querySelectorAll('input.qz-range'), (input) => Number(input.value));
      if (ends.length === 2 && ends[0] > ends[1]) ends.reverse();
      use(post(alias, ends.join(',')));
    });
    element.addEventListener('click', (event) => {
      const target = event.target;
      const found = (selector) => target.closest(selector);
      let done = null;
      if (found('button.qz-star')) done = post(alias, found('button.qz-star').dataset.star);
      else if (found('.qz-fold summary')) done = post(alias, found('details.qz-fold').open ? '0' : '1');
      else if (found('button.qz-open')) done = post(alias, '1');
      else if (found('button.qz-close')) done = post(alias, '0');
      else if (found('.qz-tabs button')) done = post(alias, found('.qz-tabs button').dataset.pane);
      else if (found('.qz-menu a[data-path]')) done = post(alias, found('.qz-menu a[data-path]').dataset.path);
      else if (found('button.qz-appointment')) {
        done = post(alias, ',,' + JSON.stringify({m_sID: found('button.qz-appointment').dataset.id}));
      } else if (found('area[data-appointment]')) {
        // An appointment of an agenda's picture: its structure selects it.
        done = post(alias, ',,' + JSON.stringify({m_sID: found('area[data-appointment]').dataset.appointment}));
      } else if (found('area[data-day]')) {
        // A day of an agenda's picture: the agenda shows its view from that day (event 15
        // with the day as the first date).
        done = postEvent(alias, 15, found('area[data-day]').dataset.day);
      } else if (found('progress.qz-bar')) {
        const bar = found('progress.qz-bar');
        const box = bar.getBoundingClientRect();
        const low = Number(bar.dataset.min || 0);
        const share = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
        done = post(alias, String(Math.round(low + share * (Number(bar.max) - low))));
      } else if (found('.qz-arrow')) {
        // The month shown moves by one: its first day goes to the module.
        const month = element.querySelector('.qz-calendar').dataset.month;
        const date = new Date(Date.UTC(Number(month.slice(0, 4)), Number(month.slice(4, 6)) - 1 +
                                       Number(found('.qz-arrow').dataset.step), 1));
        const text = date.toISOString().slice(0, 10).replace(/-/g, '');
        done = postCalendar(alias, found('.qz-arrow').dataset.step === '1' ? 4 : 3, '_MOIS', text);
      } else if (found('.qz-plot')) {
        // A marker where the click fell, with the markers the module keeps.
        const plot = found('.qz-plot');
        const box = plot.getBoundingClientRect();
        const [south, north, west, east] = plot.dataset.box.split(',').map(Number);
        const markers = JSON.parse(plot.dataset.markers || '[]');
        markers.push({
          m_sNom: 'Marker ' + (markers.length + 1),
          m_dLatitude: Math.round((north - ((event.clientY - box.top) / box.height) * (north - south)) * 1000) / 1000,
          m_dLongitude: Math.round((west + ((event.clientX - box.left) / box.width) * (east - west)) * 1000) / 1000,
        });
        done = post(alias, JSON.stringify({m_tabMarqueurs: markers}));
      }
      if (!done) return;
      event.preventDefault();
      event.stopPropagation();
      use(done);
    });
    // A dashboard's widget: its buttons post the arrangement with it moved or widened.
    const widgets = element.querySelector('ol.qz-widgets');
    if (widgets) {
      widgets.addEventListener('click', (event) => {
        const button = event.target.closest('button.qz-move, button.qz-resize');
        if (!button) return;
        event.preventDefault();
        const item = button.closest('li.qz-widget');
        use(postArrangement(alias, section, Number(item.dataset.index), button.classList.contains('qz-move')));
      });
    }
    // A row of a table: the browser's state of its rows selects it.
    element.addEventListener('click', (event) => {
      // A pager's link: the row it leads to goes to the pager, which moves its table. A
      // site map's link that posts the page back: its action ("CLICSMP;alias;number")
      // goes to the page, which hands the click to the site map it names.
      const link = event.target.closest('.qz-html a[href]');
      if (link) {
        event.preventDefault();
        const href = link.getAttribute('href');
        const action = /[?&]QZ_ACTION_=(CLICSMP;[^&;]*;\d+)/.exec(href);
        const row = /SCROLLTABLE&[^=&]*=(\d+)/.exec(href);
        if (action) use(post(alias, action[1]));
        else if (row) use(post(alias, row[1]));
        return;
      }
      const sign = event.target.closest('button.qz-node');
      if (sign) return use(toggle(sign));
      // A day of a calendar in a row posts itself (its row with it). A looper's line
      // posts its number (from 1), as the module's line script does; a table's row its
      // row state.
      const row = !event.target.closest('.qz-days') && event.target.closest('table.qz-rows tbody tr');
      const number = row ? Number(section.dataset.start || 0) + row.sectionRowIndex : 0;
      // The looper's lines are written again: the module's current line is marked.
      if (row && row.closest('table.qz-rows').dataset.line === 'number') {
        use(post(alias, String(number + 1)).then(async (applied) => {
          await refreshRows(alias, section);
          return applied;
        }));
      } else if (row) {
        // A table's row: marked once the page's code took the pick.
        use(post(alias, ',,' + number + '..1').then((applied) => {
          if (row.isConnected && !section.querySelector(':scope > .qz-message').textContent) markRow(row);
          return applied;
        }));
      }
    });
    // A table's window: pages of three rows, sorted by a title's column (a second click
    // reverses the order), or from the row the search finds.
    const pageRows = 3;
    function requestWindow(start, search) {
      section.dataset.start = String(start);
      const fields = {alias, window: [start, pageRows, section.dataset.column || -1, section.dataset.order || 0].join()};
      if (search) fields.search = search;
      return send(alias, new URLSearchParams(fields));
    }
    on('.qz-window button', 'click', (button) =>
      requestWindow(Math.max(0, Number(section.dataset.start || 0) + Number(button.dataset.page) * pageRows)));
    on('th[data-column]', 'click', (title) => {
      const same = section.dataset.column === title.dataset.column;
      section.dataset.order = same && section.dataset.order === '0' ? '1' : '0';
      section.dataset.column = title.dataset.column;
      return requestWindow(0);
    });
    on('.qz-search', 'change', (field) => {
      if (!section.dataset.column) section.dataset.column = '0';
      return requestWindow(0, field.value);
    });
    const fold = section.querySelector(':scope > details form.qz-post');
    if (fold) {
      fold.addEventListener('submit', (event) => {
        event.preventDefault();
        use(post(alias, event.target.elements.value.value));
      });
    }
  }
})();
