// The inline frame's part of the demonstration page (this kind's script, joined after the
// host's client script): it shows the page of the site its value names, nothing else.
qz.look('Frame', {
  property(c, num, text) {
    const frame = c.element.querySelector('iframe.qz-frame');
    if (frame && (num === '1' || num === '21')) frame.setAttribute('src', qz.siteFile(text) || 'about:blank');
  },
});
