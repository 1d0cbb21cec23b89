// The list's gestures on the demonstration page: the combo box's (ComboDemo.js), over a
// select of several rows (this kind's script, joined after the host's client script).
qz.look('List', qz.lookOf('ComboBox'));
