// The page's script: it moves the chosen files into the core's in-memory
// file system and shows what the core says. Every check and every message
// is the core's.
const removeLogoPage = (() => {
  // Set once the WebAssembly runs.
  let paths = null;
  // Zeros of the longest length the core tells apart. One buffer serves
  // every stand-in: the core can only ever write the blank logo's stand-in,
  // zeros, into the RCO file's.
  let zeros = null;

  // null leaves the file missing, as a file the browser could not read is.
  // The file system takes the bytes over rather than copying them, and the
  // file stays for the next run: looking up a missing one costs more.
  function place(path, bytes) {
    if (bytes === null) {
      if (FS.analyzePath(path).exists) FS.unlink(path);
      return;
    }
    const stream = FS.open(path, 'w');
    FS.write(stream, bytes, 0, bytes.length, 0, true);
    FS.close(stream);
  }

  function coreOutcome(blank, rco) {
    place(paths.blank, blank);
    place(paths.rco, rco);
    return _PageRemoveLogo();
  }

  // One run of the core on bytes in memory: its outcome, and the patched
  // file when it succeeded.
  function patchBytes(blank, rco) {
    const outcome = coreOutcome(blank, rco);
    const patched = _PageSucceeded(outcome) ? FS.readFile(paths.rco) : null;
    return { outcome, patched };
  }

  // Zeros of a file's length, or of the longest length the core tells
  // apart.
  function standIn(size) {
    return zeros.subarray(0, Math.min(size, zeros.length));
  }

  // Lengths before contents: the core first sees stand-ins of the files'
  // lengths, so a wrong length is told before a byte of either is read.
  function lengthsOutcome(blankSize, rcoSize) {
    return coreOutcome(standIn(blankSize), standIn(rcoSize));
  }

  async function contents(file) {
    try {
      return new Uint8Array(await file.arrayBuffer());
    } catch {
      return null;
    }
  }

  async function removeLogo(blankFile, rcoFile) {
    const outcome = lengthsOutcome(blankFile.size, rcoFile.size);
    if (!_PageSucceeded(outcome)) return { outcome, patched: null };
    return patchBytes(await contents(blankFile), await contents(rcoFile));
  }

  function outcomeTexts(outcome) {
    return {
      caption: UTF8ToString(_PageOutcomeCaption(outcome)),
      text: UTF8ToString(_PageOutcomeText(outcome)),
    };
  }

  // One file per chooser, dropped on it or picked in it; a drop anywhere
  // else must not open the file in place of the page.
  function acceptDrops(input) {
    const zone = input.closest('.chooser');
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      event.stopPropagation();
      zone.classList.remove('dragging');
      const dropped = event.dataTransfer.files;
      if (dropped.length === 0) return;
      const one = new DataTransfer();
      one.items.add(dropped[0]);
      input.files = one.files;
    });
  }

  function start() {
    paths = {
      blank: UTF8ToString(_PageBlankLogoPath()),
      rco: UTF8ToString(_PageRcoPath()),
    };
    zeros = new Uint8Array(_PageLongestLengthTold());
    const form = document.getElementById('form');
    const blankInput = document.getElementById('blank-logo');
    const rcoInput = document.getElementById('rco-file');
    const button = document.getElementById('remove');
    const result = document.getElementById('outcome');
    const caption = document.getElementById('caption');
    const text = document.getElementById('text');
    const download = document.getElementById('download');
    for (const event of ['dragover', 'drop']) {
      document.addEventListener(event, (e) => e.preventDefault());
    }
    acceptDrops(blankInput);
    acceptDrops(rcoInput);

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
  return { patchBytes, lengthsOutcome };
})();
