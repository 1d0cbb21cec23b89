// The image map's gestures on the demonstration page (this kind's script, joined after
// the host's client script): a click on a part posts its number; its picture as an
// image's (ImageDemo.js).
qz.look('ImageMap', {
  property: qz.lookOf('Image').property,
  bind(c) {
    c.on('area[data-area]', 'click', (area) => qz.post(c.alias, area.dataset.area));
  },
});
