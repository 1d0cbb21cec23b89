// The browser test's run: the values of the page's run list, posted one after the
// other to their controls (a control may refuse a value: the page then shows the
// module's message at the control). At the end the state the elements show (values,
// ticks, selections) is written into their attributes, so that the dumped page carries
// it, and the body's data-run says "done" or "failed".
'use strict';
(async function () {
  const count = {posts: 0, refused: 0};
  try {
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
