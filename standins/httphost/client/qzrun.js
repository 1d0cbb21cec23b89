// The browser test's run. First what a visitor does with each control, from the page's
// list of uses (each kind's demonstration row: what of it must be seen, what the
// visitor does, and what the page shows once the module answered): the section keeps
// the outcome in its data-check attribute ("ok", or what went wrong). Then the values
// of the page's run list, posted one after the other to their controls (a control may
// refuse a value: the page then shows the module's message at the control). At the end
// the state the elements show (values, ticks, selections) is written into their
// attributes, so that the dumped page carries it, and the body's data-run says "done"
// or "failed".
'use strict';
(async function () {
  const count = {posts: 0, refused: 0};
  const section = (alias) => document.querySelector('.qz-control[data-alias="' + CSS.escape(alias) + '"]');
  // The text a control shows (its element's text, blanks at the ends left out).
  const shown = (alias) => {
    const found = section(alias);
    return found ? found.querySelector(':scope > .qz-element').textContent.trim() : null;
  };
  // The pictures of an element, once the browser has them (loaded or failed).
  const pictures = (element) => Promise.all(Array.from(element.querySelectorAll('img.qz-picture'), (picture) =>
    picture.complete ? null : new Promise((done) => {
      picture.addEventListener('load', done);
      picture.addEventListener('error', done);
    })));
  async function tryUse(item) {
    const element = section(item.dataset.alias).querySelector(':scope > .qz-element');
    const q = (selector) => element.querySelector(selector);
    if (!item.dataset.use) return 'no use';
    // A picture the module draws is there, drawn, before and after the use.
    await pictures(element);
    const blank = () => Array.from(element.querySelectorAll('img.qz-picture')).some((picture) => picture.naturalWidth <= 0);
    if (blank()) return 'a picture of it is not drawn';
    const seen = item.dataset.see ? q(item.dataset.see) : element;
    const box = seen ? seen.getBoundingClientRect() : null;
    if (!box || box.width <= 0 || box.height <= 0) return 'nothing of it is seen (' + item.dataset.see + ')';
    window.qzLast = Promise.resolve(0);
    await new Function('s', 'q', 'shown', 'return (async () => {' + item.dataset.use + '\n})();')(element, q, shown);
    await window.qzLast;
    await pictures(element);
    if (blank()) return 'a picture of it is not drawn after the use';
    const checked = new Function('s', 'q', 'shown', 'return (' + item.dataset.check + ');')(element, q, shown);
    // The section holds what it shows: no part of it (nor of a control it holds) reaches
    // past its box, where the box would cut it off (a control's own element may scroll).
    const frame = section(item.dataset.alias);
    const edge = frame.getBoundingClientRect().right;
    const parts = Array.from(frame.children).concat(Array.from(frame.querySelectorAll('.qz-inside *')));
    const past = parts.find((part) => part.getBoundingClientRect().right > edge + 1);
    if (checked && past) return 'a part of the section reaches past its box: ' + past.outerHTML.slice(0, 120);
    if (checked) return 'ok';
    const message = section(item.dataset.alias).querySelector(':scope > .qz-message').textContent;
    return 'the page does not show the answer (' + item.dataset.check + '): it shows "' +
        element.textContent.trim().slice(0, 160) + '", the read-back "' + shown('LIB_Lu') + '"' +
        (message ? ', the message "' + message + '"' : '');
  }
  try {
    for (const item of document.querySelectorAll('#qz-uses li')) {
      let outcome;
      try {
        outcome = await tryUse(item);
      } catch (error) {
        outcome = 'failed: ' + error;
      }
      section(item.dataset.alias).dataset.check = outcome;
    }
    for (const item of document.querySelectorAll('#qz-run li')) {
      try {
        await window.qzPost(item.dataset.alias, item.dataset.value);
        ++count.posts;
      } catch (error) {
        ++count.refused;
      }
    }
    for (const field of document.querySelectorAll('.qz-element input, .qz-element textarea')) {
      if (field.type === 'checkbox' || field.type === 'radio') field.toggleAttribute('checked', field.checked);
      else if (field.type !== 'file') field.setAttribute('value', field.value);
    }
    for (const option of document.querySelectorAll('.qz-element option')) option.toggleAttribute('selected', option.selected);
    document.getElementById('qz-status').textContent =
        'run done: ' + count.posts + ' post(s) answered, ' + count.refused + ' refused';
    document.body.dataset.run = 'done';
  } catch (error) {
    document.getElementById('qz-status').textContent += ' (run failed: ' + error + ')';
    document.body.dataset.run = 'failed';
  }
})();
