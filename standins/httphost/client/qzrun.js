// The browser test's run: posts the values of the page's run list one after the
// other through the client script, then says it is done in the status line and in
// the body's data-run attribute ("done" or "failed").
'use strict';
(async function () {
  const posts = document.querySelectorAll('#qz-run li');
  let count = 0;
  try {
    for (const item of posts) {
      await window.qzPost(item.dataset.alias, item.dataset.value);
      ++count;
    }
    document.getElementById('qz-status').textContent = 'run done: ' + count + ' post(s)';
    document.body.dataset.run = 'done';
  } catch (error) {
    document.body.dataset.run = 'failed';
  }
})();
