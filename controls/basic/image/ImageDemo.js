// The image's part of the demonstration page (this kind's script, joined after
// standins/httphost/client/qzclient.js): its picture shows the file of the site folder
// its value names; an address (property 34) may show a picture of the web. The kinds of
// the image family whose value names a picture take it (thumbnail, webcam, image map).
qz.look('Image', {
  property(c, num, text) {
    const image = c.element.querySelector('img.qz-image');
    const file = qz.siteFile(text);
    if (image && (num === '1' || num === '34') && file) {
      image.src = file;
    } else if (image && num === '34' && /^https?:\/\//i.test(text) && qz.safeAddress(text)) {
      image.src = qz.safeAddress(text);
    }
  },
});
