// The webcam's part of the demonstration page: its picture as an image's (ImageDemo.js).
qz.look('Webcam', qz.lookOf('Image'));
