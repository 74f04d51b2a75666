// The oldest browsers the page works in: those of the page's needs that
// came last in each, as MDN's browser-compat-data tells (the page's tests
// derive them again, and the build gives them to Emscripten).
const pageMinimums = 'Chromium 97, Firefox 85 or Safari 16';

// Where the browser lacks something the page needs, it says so in one
// line in its status region, and the button stays disabled.
function pageTooOld() {
  document.getElementById('text').textContent =
    `This browser is too old for this page: it needs ${pageMinimums} at the least.`;
}

// What a browser that runs this script may still lack of what the page
// needs, the rest having come before this script's syntax everywhere:
// WebAssembly, which a browser may have turned off (as Safari's Lockdown
// Mode does); a file's bytes as a promise (Firefox 69); a dropped file put
// into its chooser (Firefox 62); and the keyboard's focus shown.
function pageLacksSomething() {
  if (!('WebAssembly' in window) || !('arrayBuffer' in Blob.prototype)) return true;
  try {
    new DataTransfer();
    document.querySelector(':focus-visible');
  } catch {
    return true;
  }
  return false;
}
const pageCanStart = !pageLacksSomething();
if (!pageCanStart) pageTooOld();

// The WebAssembly is inlined in the page, as base64 that the page's build
// writes in place of the marker below. It is compiled from those bytes
// here: the runtime would fetch it, a request that the page's policy
// refuses. A browser older than 'wasm-unsafe-eval' refuses to compile it
// under the policy at all.
Module.instantiateWasm = (imports, receiveInstance) => {
  if (!pageCanStart) return {};
  const bytes = Uint8Array.from(atob('@PAGE_WASM@'), (c) => c.charCodeAt(0));
  WebAssembly.instantiate(bytes, imports)
    .then((output) => receiveInstance(output.instance))
    .catch((error) => {
      pageTooOld();
      console.error('remove-logo: the WebAssembly did not start:', error);
    });
  return {};
};
