// The page's rule for files dropped together, or one dropped outside both
// boxes: which is the blank logo and which the RCO file. A name ending in
// .rco, in any case, marks the RCO file; when neither or both names do, the
// smaller is the blank logo, the first of two of one size. One file goes
// where its name says. Takes one or two File-like objects ({ name, size }).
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
