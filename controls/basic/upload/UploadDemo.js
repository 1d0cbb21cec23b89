// The upload's gesture on the demonstration page (this kind's script, joined after the
// host's client script): its form posts the files picked.
qz.look('Upload', {
  bind(c) {
    c.on('form.qz-upload', 'submit', (form) => qz.upload(c.alias, form.elements.Filedata.files));
  },
});
