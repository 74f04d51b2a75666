// The page's script: it tells the core the chosen files' sizes, then hands
// it their bytes and shows what the core says. Every check and every
// message is the core's.
const removeLogoPage = (() => {
  // Set once the WebAssembly runs.
  let buffers = null;
  let unreadable = null;

  // A file's bytes into its buffer in the core, where they fit: one that
  // does not fit is told by its length alone. null is a file the browser
  // could not read. The length the core is to see.
  function place(buffer, bytes) {
    if (bytes === null) return unreadable;
    if (bytes.length <= buffer.capacity) HEAPU8.set(bytes, buffer.at);
    return bytes.length;
  }

  // One run of the core on bytes in memory: its outcome, and a copy of the
  // patched file when it succeeded. No file's bytes stay in the page after
  // it.
  function patchBytes(blank, rco) {
    const outcome = _PageRemoveLogo(place(buffers.blank, blank),
      place(buffers.rco, rco));
    const patched = _PageSucceeded(outcome)
      ? HEAPU8.slice(buffers.rco.at, buffers.rco.at + rco.length) : null;
    for (const buffer of [buffers.blank, buffers.rco]) {
      HEAPU8.fill(0, buffer.at, buffer.at + buffer.capacity);
    }
    return { outcome, patched };
  }

  async function contents(file) {
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch {
      return null;
    }
  }

  // A file's size counts only while the file can still be read: for one
  // gone or changed since it was chosen, Chromium tells a size of 0, Firefox
  // and WebKit the size it had. Reading its first byte, or the no bytes of
  // an empty file, tells.
  async function lengthOf(file) {
    const probe = file.size === 0 ? file : file.slice(0, 1);
    return (await contents(probe)) === null ? unreadable : file.size;
  }

  // Lengths before contents: a wrong length is told from the sizes, before
  // more than a first byte of either file is read.
  async function removeLogo(blankFile, rcoFile) {
    const outcome = _PageCheckLengths(await lengthOf(blankFile),
      await lengthOf(rcoFile));
    if (!_PageSucceeded(outcome)) return { outcome, patched: null };
    return patchBytes(await contents(blankFile), await contents(rcoFile));
  }

  function outcomeTexts(outcome) {
    return {
      caption: UTF8ToString(_PageOutcomeCaption(outcome)),
      text: UTF8ToString(_PageOutcomeText(outcome)),
    };
  }

  // The chosen file's name beside its chooser's control, which shows none.
  function showChosen(input) {
    const file = input.files[0];
    document.getElementById(`${input.id}-chosen`).textContent = file ? file.name : 'No file chosen';
  }

  // A dropped file into its chooser, as if chosen there.
  function hold(input, file) {
    const one = new DataTransfer();
    one.items.add(file);
    input.files = one.files;
    showChosen(input);
  }

  // One or two files; a drop anywhere must not open a file in place of the
  // page. One file dropped on a box goes into that box.
  function acceptDrops(inputs) {
    const zoneOf = (input) => input.closest('.chooser');
    const drop = (event, input) => {
      event.preventDefault();
      const dropped = [...event.dataTransfer.files];
      if (dropped.length === 0 || dropped.length > 2) return;
      if (dropped.length === 1 && input !== null) {
        hold(input, dropped[0]);
        return;
      }
      const { blank, rco } = sortDropped(dropped);
      if (blank) hold(inputs.blank, blank);
      if (rco) hold(inputs.rco, rco);
    };
    for (const input of [inputs.blank, inputs.rco]) {
      const zone = zoneOf(input);
      zone.addEventListener('dragover', () => zone.classList.add('dragging'));
      zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
      zone.addEventListener('drop', (event) => {
        event.stopPropagation();
        zone.classList.remove('dragging');
        drop(event, input);
      });
    }
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => drop(event, null));
  }

  // The page's parts that show an outcome.
  function outcomeView() {
    return {
      button: document.getElementById('remove'),
      result: document.getElementById('outcome'),
      caption: document.getElementById('caption'),
      text: document.getElementById('text'),
      download: document.getElementById('download'),
    };
  }

  // While a run is under way: no outcome, no download, and the button off.
  function clearOutcome(view) {
    view.button.disabled = true;
    view.result.className = '';
    view.caption.textContent = '';
    view.text.textContent = '';
    view.download.hidden = true;
    if (view.download.href) URL.revokeObjectURL(view.download.href);
    view.download.removeAttribute('href');
  }

  // The core's words for the outcome and, after a success, the patched
  // file to download under the RCO file's own name.
  function showOutcome(view, outcome, patched, rcoName) {
    const shown = outcomeTexts(outcome);
    if (patched !== null) {
      view.download.href = URL.createObjectURL(new Blob([patched]));
      view.download.download = rcoName;
      view.download.textContent = `Download ${rcoName}`;
      view.download.hidden = false;
    }
    view.result.className = patched !== null ? 'success' : 'error';
    view.caption.textContent = shown.caption;
    view.text.textContent = shown.text;
    view.button.disabled = false;
  }

  function start() {
    buffers = {
      blank: { at: _PageBlankLogoBuffer(), capacity: _PageBlankLogoCapacity() },
      rco: { at: _PageRcoBuffer(), capacity: _PageRcoCapacity() },
    };
    unreadable = _PageUnreadableLength();
    const inputs = {
      blank: document.getElementById('blank-logo'),
      rco: document.getElementById('rco-file'),
    };
    const view = outcomeView();
    for (const input of [inputs.blank, inputs.rco]) {
      input.addEventListener('change', () => showChosen(input));
      showChosen(input);
    }
    acceptDrops(inputs);
    document.getElementById('form').addEventListener('submit', async (event) => {
      event.preventDefault();
      const blankFile = inputs.blank.files[0];
      const rcoFile = inputs.rco.files[0];
      clearOutcome(view);
      const { outcome, patched } = await removeLogo(blankFile, rcoFile);
      showOutcome(view, outcome, patched, rcoFile.name);
    });
    view.button.disabled = false;
  }

  Module.onRuntimeInitialized = start;
  return { patchBytes };
})();
