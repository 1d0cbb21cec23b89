// The calendar's gestures on the demonstration page (this kind's script, joined after the
// host's client script). A day posts itself as the calendar's script does, under the
// calendar's own parameter ("_JOUR": the day clicked); an arrow posts the first day of
// the month it moves to ("_MOIS", events 3 and 4). The day the calendar holds is marked
// among the days the module wrote, in every calendar the page shows (a looper's lines
// hold one each).
(function () {
  function postCalendar(alias, event, name, date) {
    return qz.send(alias, new URLSearchParams({alias, value: date, event: String(event), param: alias + name + '=' + date}));
  }
  // The page's fields as the module's statements use them: a day of a calendar in a
  // looper's lines first makes its line the looper's value ("_PAGE_.<looper>.value=<line
  // from 1>;"), which is posted to the looper before the calendar's day; the looper's
  // lines are shown again after.
  let rowValue = null;
  window._PAGE_ = new Proxy({}, {
    get(fields, alias) {
      if (typeof alias !== 'string' || !qz.control(alias)) return undefined;
      return {
        set value(row) {
          rowValue = {alias, row: String(row)};
        },
      };
    },
  });
  async function postInRow(row, alias, date) {
    await qz.post(row.alias, row.row);
    const applied = await postCalendar(alias, 0, '_JOUR', date);
    await qz.refresh(row.alias);
    return applied;
  }
  // The framework's object of a control, as the calendar's days call it.
  window.oGetObjetChamp = (alias) => ({
    OnJourClick(event, date) {
      const row = rowValue;
      rowValue = null;
      if (!/^\d{8}$/.test(String(date))) return;
      qz.use(row ? postInRow(row, String(alias), String(date)) : postCalendar(String(alias), 0, '_JOUR', String(date)));
    },
  });
  qz.onShown((element) => {
    for (const calendar of element.querySelectorAll('.qz-calendar')) {
      for (const day of calendar.querySelectorAll('td[onclick]')) {
        const date = /'(\d{8})'/.exec(day.getAttribute('onclick'));
        day.classList.toggle('qz-on', !!date && date[1] === calendar.dataset.selected);
      }
    }
  });
  qz.look('Calendar', {
    bind(c) {
      c.on('.qz-arrow', 'click', (arrow) => {
        // The month shown moves by one: its first day goes to the module.
        const month = c.element.querySelector('.qz-calendar').dataset.month;
        const date = new Date(Date.UTC(Number(month.slice(0, 4)), Number(month.slice(4, 6)) - 1 + Number(arrow.dataset.step), 1));
        return postCalendar(c.alias, arrow.dataset.step === '1' ? 4 : 3, '_MOIS', date.toISOString().slice(0, 10).replace(/-/g, ''));
      });
    },
  });
})();
