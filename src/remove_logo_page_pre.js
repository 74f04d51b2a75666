// The WebAssembly is inlined in the page, as base64 that the page's build
// writes in place of the marker below. It is compiled from those bytes
// here: the runtime would fetch it, a request that the page's policy
// refuses.
Module.instantiateWasm = (imports, receiveInstance) => {
  const bytes = Uint8Array.from(atob('@PAGE_WASM@'), (c) => c.charCodeAt(0));
  WebAssembly.instantiate(bytes, imports)
    .then((output) => receiveInstance(output.instance))
    .catch((error) => console.error('remove-logo: the WebAssembly did not start:', error));
  return {};
};
