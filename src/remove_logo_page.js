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

  function hold(input, file) {
    const one = new DataTransfer();
    one.items.add(file);
    input.files = one.files;
  }

  // Files dropped together, or one dropped outside both boxes, go each to
  // its chooser: a name ending in .rco marks the RCO file; when neither or
  // both names do, the smaller is the blank logo.
  function sortDropped(dropped) {
    const isRco = (file) => /\.rco$/i.test(file.name);
    if (dropped.length === 1) {
      return isRco(dropped[0]) ? { rco: dropped[0] } : { blank: dropped[0] };
    }
    // Not destructured: this Emscripten's minifier drops an array pattern.
    const first = dropped[0];
    const second = dropped[1];
    if (isRco(first) !== isRco(second)) {
      return isRco(first) ? { blank: second, rco: first } : { blank: first, rco: second };
    }
    return second.size < first.size ? { blank: second, rco: first } : { blank: first, rco: second };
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

  function start() {
    buffers = {
      blank: { at: _PageBlankLogoBuffer(), capacity: _PageBlankLogoCapacity() },
      rco: { at: _PageRcoBuffer(), capacity: _PageRcoCapacity() },
    };
    unreadable = _PageUnreadableLength();
    const form = document.getElementById('form');
    const blankInput = document.getElementById('blank-logo');
    const rcoInput = document.getElementById('rco-file');
    const button = document.getElementById('remove');
    const result = document.getElementById('outcome');
    const caption = document.getElementById('caption');
    const text = document.getElementById('text');
    const download = document.getElementById('download');
    acceptDrops({ blank: blankInput, rco: rcoInput });

    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const blankFile = blankInput.files[0];
      const rcoFile = rcoInput.files[0];
      button.disabled = true;
      result.className = '';
      caption.textContent = '';
      text.textContent = '';
      download.hidden = true;
      if (download.href) URL.revokeObjectURL(download.href);
      download.removeAttribute('href');
      const { outcome, patched } = await removeLogo(blankFile, rcoFile);
      const shown = outcomeTexts(outcome);
      if (patched !== null) {
        download.href = URL.createObjectURL(new Blob([patched]));
        download.download = rcoFile.name;
        download.textContent = `Download ${rcoFile.name}`;
        download.hidden = false;
      }
      result.className = patched !== null ? 'success' : 'error';
      caption.textContent = shown.caption;
      text.textContent = shown.text;
      button.disabled = false;
    });
    button.disabled = false;
  }

  Module.onRuntimeInitialized = start;
  return { patchBytes };
})();
