// The map's gestures on the demonstration page (this kind's script, joined after the
// host's client script): a click on its plot posts the markers the module keeps with a
// new one where the click fell; the markers the module answers are drawn on the plot.
(function () {
  // The markers on the plot: each at its position in the plot's box, its name as text.
  function drawMarkers(plot, markers) {
    for (const old of plot.querySelectorAll('.qz-marker')) old.remove();
    const [south, north, west, east] = plot.dataset.box.split(',').map(Number);
    plot.dataset.markers = JSON.stringify(markers);
    for (const marker of markers) {
      const latitude = Number(marker.m_dLatitude);
      const longitude = Number(marker.m_dLongitude);
      if (!Number.isFinite(latitude) || !Number.isFinite(longitude)) continue;
      const dot = document.createElement('span');
      dot.className = 'qz-marker';
      dot.style.left = Math.min(100, Math.max(0, ((longitude - west) / (east - west)) * 100)) + '%';
      dot.style.top = Math.min(100, Math.max(0, ((north - latitude) / (north - south)) * 100)) + '%';
      dot.textContent = String(marker.m_sNom || '');
      plot.appendChild(dot);
    }
  }
  qz.look('Plot', {
    bind(c) {
      c.on('.qz-plot', 'click', (plot, event) => {
        const box = plot.getBoundingClientRect();
        const [south, north, west, east] = plot.dataset.box.split(',').map(Number);
        const markers = JSON.parse(plot.dataset.markers || '[]');
        markers.push({
          m_sNom: 'Marker ' + (markers.length + 1),
          m_dLatitude: Math.round((north - ((event.clientY - box.top) / box.height) * (north - south)) * 1000) / 1000,
          m_dLongitude: Math.round((west + ((event.clientX - box.left) / box.width) * (east - west)) * 1000) / 1000,
        });
        return qz.post(c.alias, JSON.stringify({m_tabMarqueurs: markers}));
      });
    },
    property(c, num, text) {
      const plot = c.element.querySelector('.qz-plot');
      const markers = qz.stateValue(text, 'm_tabMarqueurs');
      if (plot && Array.isArray(markers)) drawMarkers(plot, markers);
    },
  });
})();
