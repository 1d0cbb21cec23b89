// The stand-in host's client script: it posts a control's value, reads the module's
// AJAX answer with the browser's XML parser and shows each <CHAMP>'s <PROP> values in
// the control's row, always as text. It does nothing else: the answer's statements
// (<JS>), options and other parts are not run or applied.
'use strict';
(function () {
  const ajaxAddress = document.body.dataset.ajax;
  const status = document.getElementById('qz-status');

  function controlRow(alias) {
    for (const row of document.querySelectorAll('tr.qz-control')) {
      if (row.dataset.alias === alias) return row;
    }
    return null;
  }

  // The row's slot of property `num`, made when the page has none yet.
  function propertySlot(row, num) {
    for (const slot of row.querySelectorAll('span.qz-prop')) {
      if (slot.dataset.prop === num) return slot;
    }
    const item = document.createElement('span');
    item.className = 'qz-other';
    item.appendChild(document.createTextNode(' ' + num + ': '));
    const slot = document.createElement('span');
    slot.className = 'qz-prop';
    slot.dataset.prop = num;
    item.appendChild(slot);
    row.querySelector('.qz-props').appendChild(item);
    return slot;
  }

  function charsetOf(contentType) {
    const found = /;\s*charset=([^;]+)/i.exec(contentType);
    return found ? found[1].trim() : 'utf-8';
  }

  function report(text) {
    status.textContent = text;
  }

  // Posts the value; answers the number of values applied, or throws with what the
  // host or the module answered instead.
  async function post(alias, value) {
    const response = await fetch(ajaxAddress, {method: 'POST', body: new URLSearchParams({alias, value})});
    const contentType = response.headers.get('Content-Type') || '';
    const text = new TextDecoder(charsetOf(contentType)).decode(await response.arrayBuffer());
    if (!response.ok || !/^text\/xml\b/i.test(contentType)) {
      report('error ' + response.status + ': ' + text);
      throw new Error('answer ' + response.status);
    }
    const xml = new DOMParser().parseFromString(text, 'application/xml');
    const root = xml.documentElement;
    if (xml.getElementsByTagName('parsererror').length > 0 || root.nodeName !== 'ZAJAX') {
      report('unreadable answer: ' + text);
      throw new Error('unreadable answer');
    }
    let applied = 0;
    for (const part of root.children) {
      if (part.nodeName !== 'CHAMP') continue;
      const row = controlRow(part.getAttribute('ALIAS'));
      if (!row) continue;
      for (const property of part.children) {
        if (property.nodeName !== 'PROP') continue;
        propertySlot(row, property.getAttribute('NUM')).textContent = property.textContent;
        ++applied;
      }
    }
    report(alias + ': ' + applied + ' value(s) applied');
    return applied;
  }
  window.qzPost = post;

  for (const form of document.querySelectorAll('form.qz-post')) {
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      post(form.dataset.alias, form.elements.value.value).catch(() => {});
    });
  }
})();
