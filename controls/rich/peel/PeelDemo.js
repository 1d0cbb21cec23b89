// The peel's part of the demonstration page: the offer under its corner as an image's
// picture (ImageDemo.js).
qz.look('Peel', qz.lookOf('Image'));
