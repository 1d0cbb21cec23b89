// The gestures on a fragment of links the module wrote (a pager's, a site map's) on the
// demonstration page (this kind's script, joined after the host's client script): a link
// of the pager posts the row it leads to; a site map's link that posts the page back
// posts its action ("CLICSMP;alias;number"), which the page hands to the site map it
// names. The fragment the module answers again is shown as it is (it escapes every text
// in it).
qz.look('Html', {
  bind(c) {
    c.on('.qz-html a[href]', 'click', (link) => {
      const href = link.getAttribute('href');
      const action = /[?&]QZ_ACTION_=(CLICSMP;[^&;]*;\d+)/.exec(href);
      const row = /SCROLLTABLE&[^=&]*=(\d+)/.exec(href);
      if (action) return qz.post(c.alias, action[1]);
      if (row) return qz.post(c.alias, row[1]);
      return null;
    });
  },
  property(c, num, text) {
    const fragment = c.element.querySelector('.qz-html');
    if (fragment && (num === '1' || num === '21')) fragment.innerHTML = text;
  },
});
