// The agenda's gestures on the demonstration page, the organizer's and the scheduler's
// (this kind's script, joined after the host's client script). An appointment, listed or
// at its place in the picture the module draws, posts its structure, which selects it; a
// day of the picture posts the agenda's event 15 with that day as the first date shown.
(function () {
  const select = (c, id) => qz.post(c.alias, ',,' + JSON.stringify({m_sID: id}));
  qz.look('Agenda', {
    bind(c) {
      c.on('button.qz-appointment', 'click', (button) => select(c, button.dataset.id));
      c.on('area[data-appointment]', 'click', (area) => select(c, area.dataset.appointment));
      c.on('area[data-day]', 'click', (area) => qz.postEvent(c.alias, 15, area.dataset.day));
    },
  });
  // Moves an agenda's appointment (its identifier from 1) to a start and, for a
  // scheduler, a resource (its index): the agenda's event 10, as its script posts it
  // ("first date,second date,structure", both dates left out).
  window.qzAgendaMove = (alias, id, start, resource) => {
    const structure = {m_sID: String(id), m_oDateDebut: String(start)};
    if (resource !== undefined) structure.m_nRessource = String(resource);
    qz.use(qz.postEvent(alias, 10, ',,' + JSON.stringify(structure)));
  };
})();
