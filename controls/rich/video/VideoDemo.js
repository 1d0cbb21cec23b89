// The video's part of the demonstration page (this kind's script, joined after the host's
// client script): it plays the file of the site folder the state the module answered
// names.
qz.look('Video', {
  property(c, num, text) {
    const video = c.element.querySelector('video.qz-video');
    const file = qz.stateValue(text, 'sFichier');
    const played = typeof file === 'string' && /^\/?([A-Za-z0-9_-][A-Za-z0-9_.-]{0,63})$/.exec(file);
    if (!video || !played) return;
    let source = video.querySelector('source');
    if (!source) source = video.appendChild(document.createElement('source'));
    source.setAttribute('src', '/site/' + played[1]);
    video.load();
  },
});
