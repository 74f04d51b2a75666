// The WebAssembly is inlined as a data: URL. It is compiled from those
// bytes directly: the runtime would first fetch the URL, a request that the
// page's policy refuses.
Module.instantiateWasm = (imports, receiveInstance) => {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports)
    .then((output) => receiveInstance(output.instance), abort);
  return {};
};
