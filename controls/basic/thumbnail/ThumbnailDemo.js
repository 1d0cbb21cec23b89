// The thumbnail's part of the demonstration page (this kind's script, joined after the
// host's client script): its picture as an image's (ImageDemo.js), and the link that opens
// it whole follows it.
qz.look('Thumbnail', {
  property(c, num, text) {
    qz.lookOf('Image').property(c, num, text);
    const full = c.element.querySelector('a.qz-thumb');
    const file = qz.siteFile(text);
    if (full && num === '1' && file) full.href = file;
  },
});
