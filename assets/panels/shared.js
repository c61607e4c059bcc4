function send(msg) {
  window.webkit.messageHandlers.tessary.postMessage(JSON.stringify(msg));
}
window.__tessary_pending = [];
window.__tessary_dispatch = function (cmd) {
  if (!window.__handlers) {
    window.__tessary_pending.push(cmd);
    return;
  }
  var handler = window.__handlers[cmd.type];
  if (handler) {
    handler(cmd);
  } else {
    console.warn('tessary: no handler for dispatch type', cmd.type);
  }
};
window.__tessaryFlushPending = function () {
  if (!window.__handlers) return;
  var queued = window.__tessary_pending;
  window.__tessary_pending = [];
  for (var i = 0; i < queued.length; i++) window.__tessary_dispatch(queued[i]);
};
window.__tessaryReportHeight = function () {
  send({ type: 'autoHeight', height: Math.ceil(document.body.scrollHeight) });
};
window.__tessarySignalReady = function () {
  requestAnimationFrame(function () {
    requestAnimationFrame(function () {
      window.__tessaryReportHeight();
      send({ type: 'ready' });
    });
  });
};
if (typeof ResizeObserver !== 'undefined') {
  window.__tessaryRO = new ResizeObserver(function () { window.__tessaryReportHeight(); });
  window.__tessaryObserveBody = function () { window.__tessaryRO.observe(document.body); };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', window.__tessaryObserveBody);
  } else {
    window.__tessaryObserveBody();
  }
}
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', window.__tessarySignalReady);
  document.addEventListener('DOMContentLoaded', window.__tessaryFlushPending);
} else {
  window.__tessarySignalReady();
  window.__tessaryFlushPending();
}
