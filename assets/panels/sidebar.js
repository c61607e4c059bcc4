var dragFromFile = null;
var dragFrom = null;
var dragFileFrom = null;
var currentEpoch = 0;
var pendingOutline = null;
var lastDropTarget = null;
var fileCount = 0;

function selectPane(pane) {
  var goals = pane === 'goals';
  document.getElementById('pane-goals').classList.toggle('hidden', !goals);
  document.getElementById('pane-structure').classList.toggle('hidden', goals);
  document.getElementById('tab-goals').classList.toggle('active', goals);
  document.getElementById('tab-structure').classList.toggle('active', !goals);
}

function closeSidebar() {
  if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
  send({ type: 'close' });
}

function dragging() { return dragFrom !== null || dragFileFrom !== null; }

function clearMarks() {
  var marked = document.querySelectorAll('.drop-before, .drop-after, .drop-into, .dragging');
  for (var i = 0; i < marked.length; i++) {
    marked[i].classList.remove('drop-before', 'drop-after', 'drop-into', 'dragging');
  }
}

function clearDropMarks() {
  var marked = document.querySelectorAll('.drop-before, .drop-after, .drop-into');
  for (var i = 0; i < marked.length; i++) marked[i].classList.remove('drop-before', 'drop-after', 'drop-into');
}

function endDrag() {
  clearMarks();
  dragFromFile = null;
  dragFrom = null;
  dragFileFrom = null;
  if (pendingOutline) {
    var next = pendingOutline;
    pendingOutline = null;
    renderOutline(next.files, next.epoch);
  }
}

function sendReorder(fromFile, from, toFile, to) {
  if (fromFile === toFile && (to === from || to === from + 1)) return;
  send({ type: 'sidebarReorder', fromFile: fromFile, from: from, toFile: toFile, to: to, epoch: currentEpoch });
}

function sendReorderFile(from, to) {
  if (to === from || to === from + 1) return;
  send({ type: 'sidebarReorderFile', from: from, to: to, epoch: currentEpoch });
}

function below(event, element) {
  var rect = element.getBoundingClientRect();
  return event.clientY > rect.top + rect.height / 2;
}

function makeGrip() {
  var grip = document.createElement('span');
  grip.className = 'grip';
  grip.textContent = '\u2807';
  return grip;
}

function makeSceneRow(fileId, index, scene, grouped, reorderable) {
  var row = document.createElement('div');
  var draggable = scene.draggable !== false && reorderable;
  row.className = 'outline-item scene-item';
  if (grouped) row.classList.add('grouped');
  if (!scene.label) row.classList.add('scene-empty');
  if (scene.draggable === false) row.classList.add('pinned');
  if (draggable) row.classList.add('draggable');
  var label = document.createElement('span');
  label.className = 'label';
  label.textContent = scene.label || ' ';
  row.title = scene.label || '';
  row.appendChild(label);
  if (draggable) row.appendChild(makeGrip());
  row.addEventListener('click', function () { send({ type: 'sidebarGoto', file: fileId, index: index }); });
  if (draggable) {
    row.draggable = true;
    row.addEventListener('dragstart', function (event) {
      dragFromFile = fileId;
      dragFrom = index;
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData('text/plain', fileId + ':' + index);
      row.classList.add('dragging');
    });
    row.addEventListener('dragend', endDrag);
  }
  if (reorderable) {
    row.addEventListener('dragover', function (event) {
      if (dragFrom === null) return;
      event.preventDefault();
      event.stopPropagation();
      clearDropMarks();
      row.classList.add(below(event, row) ? 'drop-after' : 'drop-before');
    });
    row.addEventListener('dragleave', function () { row.classList.remove('drop-before', 'drop-after'); });
    row.addEventListener('drop', function (event) {
      if (dragFrom === null) return;
      event.preventDefault();
      event.stopPropagation();
      var after = below(event, row);
      var fromFile = dragFromFile;
      var from = dragFrom;
      clearDropMarks();
      sendReorder(fromFile, from, fileId, index + (after ? 1 : 0));
    });
  }
  return row;
}

function makeSceneDropInto(element, fileId) {
  element.addEventListener('dragover', function (event) {
    if (dragFrom === null) return;
    event.preventDefault();
    event.stopPropagation();
    clearDropMarks();
    element.classList.add('drop-into');
  });
  element.addEventListener('dragleave', function () { element.classList.remove('drop-into'); });
  element.addEventListener('drop', function (event) {
    if (dragFrom === null) return;
    event.preventDefault();
    event.stopPropagation();
    var fromFile = dragFromFile;
    var from = dragFrom;
    clearDropMarks();
    sendReorder(fromFile, from, fileId, 0);
  });
}

function makeFileHeader(file, disclosable) {
  var header = document.createElement('div');
  header.className = 'file-header';
  if (file.reorderable === false) header.classList.add('pinned-file');
  var disclosure = document.createElement('span');
  disclosure.className = 'disclosure';
  disclosure.textContent = '\u203a';
  if (file.showScenes !== false) disclosure.classList.add('open');
  if (disclosable) {
    disclosure.addEventListener('mousedown', function (event) { event.stopPropagation(); event.preventDefault(); });
    disclosure.addEventListener('click', function (event) {
      event.stopPropagation();
      send({ type: 'sidebarToggleScenes', file: file.fileId, show: file.showScenes === false, epoch: currentEpoch });
    });
  } else {
    disclosure.classList.add('empty');
  }
  var name = document.createElement('span');
  name.className = 'name';
  name.textContent = file.name;
  header.title = file.name;
  header.setAttribute('aria-label', file.name);
  header.appendChild(disclosure);
  header.appendChild(name);
  header.addEventListener('click', function () { send({ type: 'sidebarOpenFile', file: file.fileId }); });
  if (file.reorderable !== false) {
    header.appendChild(makeGrip());
    header.draggable = true;
    header.addEventListener('dragstart', function (event) {
      dragFileFrom = file.fileId;
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData('text/plain', 'file:' + file.fileId);
      header.classList.add('dragging');
    });
    header.addEventListener('dragend', endDrag);
    makeSceneDropInto(header, file.fileId);
  }
  return header;
}

function makeFileGroup(file) {
  var group = document.createElement('div');
  group.className = 'file-group';
  var reorderable = file.reorderable !== false;
  var scenes = file.scenes || [];
  group.appendChild(makeFileHeader(file, reorderable && scenes.length > 0));
  if (!(scenes.length > 0 && file.showScenes === false)) {
    var list = document.createElement('div');
    list.className = 'file-scenes';
    for (var i = 0; i < scenes.length; i++) {
      list.appendChild(makeSceneRow(file.fileId, i, scenes[i], true, reorderable));
    }
    if (scenes.length === 0 && reorderable) {
      var empty = document.createElement('div');
      empty.className = 'outline-item file-empty';
      makeSceneDropInto(empty, file.fileId);
      list.appendChild(empty);
    }
    group.appendChild(list);
  }
  if (reorderable) {
    group.addEventListener('dragover', function (event) {
      if (dragFileFrom === null) return;
      event.preventDefault();
      event.stopPropagation();
      clearDropMarks();
      if (!below(event, group)) {
        group.classList.add('drop-before');
      } else {
        var next = group.nextElementSibling;
        if (next && next.classList.contains('file-group')) next.classList.add('drop-before');
        else group.classList.add('drop-after');
      }
    });
    group.addEventListener('drop', function (event) {
      if (dragFileFrom === null) return;
      event.preventDefault();
      event.stopPropagation();
      var from = dragFileFrom;
      var after = below(event, group);
      clearDropMarks();
      sendReorderFile(from, file.fileId + (after ? 1 : 0));
    });
  }
  return group;
}

function renderOutline(files, epoch) {
  if (dragging()) {
    pendingOutline = { files: files, epoch: epoch };
    return;
  }
  currentEpoch = epoch;
  var list = document.getElementById('outline');
  var empty = document.getElementById('outline-empty');
  list.textContent = '';
  dragFromFile = null;
  dragFrom = null;
  dragFileFrom = null;
  fileCount = files.length;
  var anyScene = false;
  for (var i = 0; i < files.length; i++) {
    if ((files[i].scenes || []).length > 0) anyScene = true;
  }
  lastDropTarget = null;
  for (var j = files.length - 1; j >= 0; j--) {
    if (files[j].reorderable !== false) {
      lastDropTarget = { file: files[j].fileId, index: (files[j].scenes || []).length };
      break;
    }
  }
  if (!anyScene && files.length <= 1) {
    empty.classList.remove('hidden');
    return;
  }
  empty.classList.add('hidden');
  if (files.length === 1) {
    var scenes = files[0].scenes || [];
    for (var k = 0; k < scenes.length; k++) list.appendChild(makeSceneRow(files[0].fileId, k, scenes[k], false, true));
    return;
  }
  for (var m = 0; m < files.length; m++) list.appendChild(makeFileGroup(files[m]));
}

(function () {
  var tabs = document.querySelectorAll('.tab');
  for (var i = 0; i < tabs.length; i++) {
    tabs[i].addEventListener('click', function (event) {
      var pane = event.currentTarget.getAttribute('data-pane');
      selectPane(pane);
      send({ type: 'sidebarSelectPane', pane: pane });
    });
  }
  document.getElementById('sidebar-close').addEventListener('click', closeSidebar);
  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') {
      event.preventDefault();
      closeSidebar();
    }
  });
  var list = document.getElementById('outline');
  list.addEventListener('dragover', function (event) {
    if (dragging()) event.preventDefault();
  });
  list.addEventListener('drop', function (event) {
    // Only a drop below all rows: the rows and groups take their own.
    if (event.target !== list) return;
    event.preventDefault();
    clearDropMarks();
    if (dragFileFrom !== null) {
      sendReorderFile(dragFileFrom, fileCount);
    } else if (dragFrom !== null && lastDropTarget) {
      sendReorder(dragFromFile, dragFrom, lastDropTarget.file, lastDropTarget.index);
    }
  });
  function number(id) {
    var value = parseInt(document.getElementById(id).value, 10);
    return isNaN(value) ? 0 : value;
  }
  document.getElementById('daily-goal').addEventListener('change', function () {
    send({ type: 'dailyGoalChanged', value: number('daily-goal') });
  });
  document.getElementById('word-target').addEventListener('change', function () {
    send({ type: 'wordTargetChanged', value: number('word-target') });
  });
  document.getElementById('deadline').addEventListener('change', function () {
    send({ type: 'deadlineChanged', value: document.getElementById('deadline').value });
  });
  var inputs = document.querySelectorAll('.field input[type=number]');
  for (var n = 0; n < inputs.length; n++) {
    inputs[n].addEventListener('keydown', function (event) {
      if (event.key === 'Enter') event.currentTarget.blur();
    });
  }
})();

window.__handlers = {
  outlineUpdate: function (cmd) { renderOutline(cmd.files, cmd.epoch); },
  selectPane: function (cmd) { selectPane(cmd.pane); },
  statsUpdate: function (cmd) {
    document.getElementById('today-label').textContent = cmd.todayLabel;
    document.getElementById('manuscript-label').textContent = cmd.manuscriptLabel;
    document.getElementById('doc-words').textContent = cmd.docWords;
    document.getElementById('manuscript-words').textContent = cmd.manuscriptWords;
    document.getElementById('chars').textContent = cmd.chars;
    document.getElementById('session').textContent = cmd.session;
    document.getElementById('flow').textContent = cmd.flow;
    document.getElementById('today-bar').style.width = cmd.todayPct + '%';
    document.getElementById('manuscript-bar').style.width = cmd.manuscriptPct + '%';
  }
};
window.__tessaryFlushPending();
