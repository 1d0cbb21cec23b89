// The stand-in host's client script: what a user does with a control posts it, and the
// module's AJAX answer, read with the browser's XML parser, is applied to the page part
// by part, as the framework's client applies it:
// - a control's <PROP> values: into its element's slot of that property (a field's value,
//   a caption), always as text; the values of other properties are listed under it;
// - a control's <JS> statements: run on what its look says they act on (its element by
//   default; the module writes them and escapes the texts in them); the answer's own
//   <JS>: run in the page;
// - a control's other parts (its options, its rows, a tree's nodes), and the answer's
//   <LISTE> for the control posted: given to its look;
// - <REDIR>: the page goes to the address (http, https or the site's own);
// - <RESULTAT>: shown in the status line.
// After a use, the control's section says what the page's code said at the control (its
// effect under it, a refusal as its message), or else what the answer changed at other
// controls, and lists the parts of the answer (its fold, as text).
//
// What a control does beyond that is its look's, in the look's kind's own script
// (<Name>Demo.js beside its look, joined after this one by the host's build), which
// registers it with qz.look(name, behaviour):
//   bind(c)                 the visitor's gestures on the control's element: handlers set
//                           with c.on (they stay while the element is shown again)
//   property(c, num, text)  an answered property, after its slot took it
//   target(c)               what the control's <JS> statements act on
//   parts: {NAME(c, part)}  an answered part of that name (OPTIONS, LIGNES, LISTE...)
// where `c` is the control: its alias, section and element, and what it posts (qz.*).
// Nothing else of an answer is run, and no text is ever inserted as markup but by a look
// that shows markup the module wrote (and escaped).
'use strict';
window.qz = (function () {
  const ajaxAddress = document.body.dataset.ajax;
  const status = document.getElementById('qz-status');
  const sections = new Map();
  const looks = new Map();
  const shownHooks = [];
  const none = {};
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

  // A file of the site folder the text names (a plain name), as its address; null else.
  function siteFile(text) {
    return /^[A-Za-z0-9_-][A-Za-z0-9_.-]{0,63}$/.test(text) ? '/site/' + text : null;
  }

  // An address of the host for a control of this page: "/<route>/<charset>?alias=...".
  function addressOf(route, alias) {
    return ajaxAddress.replace('/ajax/', '/' + route + '/') + '?alias=' + encodeURIComponent(alias);
  }

  // A JSON state the module answered (a map's markers, a video's file); null when the
  // text is no JSON.
  function stateOf(text) {
    if (!/^\s*[[{]/.test(text)) return null;
    try {
      return JSON.parse(text);
    } catch (error) {
      return null;
    }
  }

  // The value of a key anywhere in a JSON state the module answered (undefined: none).
  function stateValue(text, key) {
    const find = (value) => {
      if (!value || typeof value !== 'object') return undefined;
      if (Object.prototype.hasOwnProperty.call(value, key)) return value[key];
      for (const inner of Object.values(value)) {
        const found = find(inner);
        if (found !== undefined) return found;
      }
      return undefined;
    };
    return find(stateOf(text));
  }

  // The control of an alias: its section, its element and its look's behaviour.
  function control(alias) {
    const section = sections.get(alias);
    if (!section) return null;
    const element = section.querySelector(':scope > .qz-element');
    return {
      alias,
      section,
      element,
      look: looks.get(section.dataset.look) || none,
      // A handler of the visitor's gesture on what matches the selector inside the
      // element (the element's content may be shown again): what it posts is the page's
      // last use.
      on(selector, event, handler) {
        element.addEventListener(event, (e) => {
          const node = e.target.closest(selector);
          if (!node || !element.contains(node)) return;
          if (event !== 'change') e.preventDefault();
          const done = handler(node, e);
          if (done) use(done);
        });
      },
    };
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

  function applyProperty(c, num, text) {
    const slot = c.element.querySelector('.qz-prop[data-prop="' + num + '"]');
    if (slot && (slot.tagName === 'INPUT' || slot.tagName === 'TEXTAREA')) {
      slot.value = text;
      slot.setAttribute('value', text);
      if (slot.tagName === 'TEXTAREA') slot.textContent = text;
    } else if (slot) {
      slot.textContent = text;
    } else {
      listedSlot(c.section, num).textContent = text;
    }
    if (c.look.property) c.look.property(c, num, text);
    redrawPictures(c.element);
  }

  // The pictures the module draws for the control, asked for again (the answer may have
  // changed them).
  function redrawPictures(element) {
    for (const picture of element.querySelectorAll('img.qz-picture')) {
      picture.src = picture.src.replace(/&n=\d+$/, '') + '&n=' + Date.now();
    }
  }

  // A handler the module wrote into its markup, run as a function of the names it uses,
  // each given by the caller (nothing else of the page's is reachable by name).
  function runHandler(text, names) {
    new Function(...Object.keys(names), text)(...Object.values(names));
  }

  // A value as a line of text: markup the module wrote is named by its size, not shown.
  function lineOf(text) {
    const flat = text.replace(/\s+/g, ' ').trim();
    if (/<[A-Za-z][^>]*>/.test(flat)) return 'HTML, ' + (text.length >= 1024 ? (text.length / 1024).toFixed(1) + ' KB' : text.length + ' bytes');
    return flat.length > 120 ? flat.slice(0, 117) + '\u2026' : flat;
  }
  // A part of a control's answer as a line: a property by its number, the options'
  // captions, the rows' count, a statement; another part by the parts it holds.
  function partLine(item) {
    switch (item.nodeName) {
      case 'PROP': return 'property ' + item.getAttribute('NUM') + ': ' + lineOf(item.textContent);
      case 'OPTIONS':
        return 'options: ' + Array.from(item.children, (option) =>
          option.textContent + (option.getAttribute('COCHE') === '1' ? ' (ticked)' : '')).join(', ');
      case 'LIGNES': return 'rows: ' + Array.from(item.children).filter((row) => row.nodeName === 'LIGNE').length;
      case 'JS': return 'statement: ' + lineOf(item.textContent);
      default:
        return item.nodeName.toLowerCase() + ': ' + (item.children.length > 0
          ? Array.from(item.children, (inner) => inner.nodeName.toLowerCase()).join(', ')
          : lineOf(item.textContent));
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
    // The module's own statement, run on what the control's look says it acts on.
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
        const c = control(part.getAttribute('ALIAS'));
        if (!c) continue;
        listAnswer(c.section, Array.from(part.children, partLine));
        if (c.alias !== alias) {
          for (const item of part.children) {
            // Values as a visitor reads them: no markup (a fragment shows itself), no state.
            const value = item.textContent;
            if (item.nodeName === 'PROP' && value.trim() !== '' && !stateOf(value) && !/<[A-Za-z][^>]*>/.test(value)) {
              elsewhere.push(headingOf(c.section) + ': ' + lineOf(value));
            }
          }
        }
        for (const item of part.children) {
          const taken = c.look.parts && c.look.parts[item.nodeName];
          if (item.nodeName === 'PROP') applyProperty(c, item.getAttribute('NUM'), item.textContent);
          else if (item.nodeName === 'JS') runStatement(c.look.target ? c.look.target(c) : defaultTarget(c), item.textContent);
          else if (taken) taken(c, item);
          else continue;
          ++applied;
        }
      } else if (part.nodeName === 'JS') {
        new Function(part.textContent)();
        ++applied;
      } else if (part.nodeName === 'RESULTAT') {
        result = part.textContent;
      } else if (part.nodeName === 'REDIR') {
        const address = safeAddress(part.textContent);
        if (address) location.assign(address);
      } else {
        // A part of the answer for the control posted (a window's rows).
        const c = control(alias);
        const taken = c && c.look.parts && c.look.parts[part.nodeName];
        if (!taken) continue;
        taken(c, part);
        ++applied;
      }
    }
    report(alias + ': ' + applied + ' part(s) applied' + (result !== null ? '; result: ' + result : ''));
    const section = sections.get(alias);
    const effect = section && section.querySelector(':scope > .qz-effect');
    if (effect) effect.textContent = elsewhere.join(' \u00b7 ');
    // What the page's code said at the control (its own words), once the element is
    // asked for again: shown instead.
    if (section && !section.dataset.refresh && section.tagName === 'SECTION') {
      await refresh(alias, false);
      // A picture the module draws for it, asked for again: the use may have changed it.
      redrawPictures(section.querySelector(':scope > .qz-element'));
    }
    if (section && !root.querySelector('CHAMP[ALIAS="' + CSS.escape(alias) + '"]')) {
      listAnswer(section, ['nothing for this control' + (elsewhere.length > 0 ? '; ' + elsewhere.join('; ') : '')]);
    }
    if (section && section.dataset.refresh) await refresh(alias);
    // The control the use changes too (a pager's table): shown again.
    if (section && section.dataset.also && sections.has(section.dataset.also)) await refresh(section.dataset.also);
    return applied;
  }

  // What a control's statements act on, when its look does not say: its element's first
  // field, button, link, picture or text, else the element.
  function defaultTarget(c) {
    return c.element.querySelector('input, textarea, button, a, img, iframe, span') || c.element;
  }

  // A control whose look the module's state gives (its panes, its month, its stars...):
  // shown again, after the module's answer, as the host writes it from the module's state.
  // The element shown again unless `replace` is false; what the page's code said at the
  // control shown at it: an effect under it, a refusal as its message.
  async function refresh(alias, replace = true) {
    const section = sections.get(alias);
    const response = await fetch(addressOf('element', alias), {credentials: 'same-origin'});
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
    const element = section.querySelector(':scope > .qz-element');
    element.innerHTML = parsed.innerHTML;
    // A picture the module draws, asked for again (not the one the browser kept).
    for (const picture of element.querySelectorAll('img.qz-picture')) picture.src += '&n=' + Date.now();
    shown(element);
  }

  // A part of a control's element as the module holds it now (its look names it: a
  // table's rows...), into the element's node that holds it.
  async function refreshPart(alias, route, holder) {
    const response = await fetch(addressOf(route, alias), {credentials: 'same-origin'});
    if (!response.ok) throw new Error(route + ' ' + response.status);
    holder.innerHTML = await response.text();
    shown(holder);
  }

  // What the looks mark in an element the page shows (again).
  function shown(element) {
    for (const hook of shownHooks) hook(element);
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
  // A browser event of the control with its value, as the control's script posts it.
  function postEvent(alias, event, value) {
    return send(alias, new URLSearchParams({alias, value, event: String(event)}));
  }
  // The last post a use of the page made (the browser test waits for it).
  window.qzLast = Promise.resolve(0);
  function use(promise) {
    window.qzLast = promise;
    promise.catch(() => {});
  }
  // The framework's handle of a node of the page, as the module's markup calls it: its
  // onclick() is a click on the node, which the page's own handlers take.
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

  // Binds every control's gestures: the page's own (a text sent from its fold, a pointer
  // held in its element), then its look's. Called once every look's script is in.
  function start() {
    for (const alias of sections.keys()) {
      const c = control(alias);
      // A form of the element sends its field's value.
      c.on('form.qz-send', 'submit', (form) => post(alias, form.elements.value.value));
      // A pointer pressed in the element: the element is shown again only after its release.
      c.element.addEventListener('pointerdown', () => {
        if (c.section.qzReleased) return;
        c.section.qzReleased = new Promise((done) => {
          const release = () => {
            window.removeEventListener('pointerup', release, true);
            window.removeEventListener('pointercancel', release, true);
            c.section.qzReleased = null;
            done();
          };
          window.addEventListener('pointerup', release, true);
          window.addEventListener('pointercancel', release, true);
        });
      });
      if (c.look.bind) c.look.bind(c);
      const fold = c.section.querySelector(':scope > details form.qz-post');
      if (fold) {
        fold.addEventListener('submit', (event) => {
          event.preventDefault();
          use(post(alias, event.target.elements.value.value));
        });
      }
    }
    shown(document.body);
  }

  return {
    look(name, behaviour) {
      looks.set(name, behaviour);
    },
    // A look's behaviour as an earlier script registered it (another look that behaves
    // alike takes it).
    lookOf(name) {
      return looks.get(name) || none;
    },
    onShown(hook) {
      shownHooks.push(hook);
    },
    control,
    controls: () => Array.from(sections.keys(), control),
    post,
    postEvent,
    send,
    upload,
    use,
    refresh,
    refreshPart,
    runHandler,
    stateOf,
    stateValue,
    siteFile,
    safeAddress,
    start,
  };
})();
