// The canvas's drawing buffer is made again each time its size is set, even to the size it has:
// on a software WebGL that is a wait for the GPU process and a new buffer. The page makes the
// context at the size the game asks for (shell.html), and its CSS always sizes the canvas, so
// SDL's start, which sets the canvas to 1x1 to see whether CSS sizes it and then to the window's
// size, changes nothing here: a size is set only when it differs, and the 1x1 probe leaves the
// buffer as it is (the canvas's CSS box answers the probe either way).
mergeInto(LibraryManager.library, {
  emscripten_set_canvas_element_size__deps: ['$findCanvasEventTarget'],
  emscripten_set_canvas_element_size: function(target, width, height) {
    var canvas = findCanvasEventTarget(target);
    if (!canvas) return -4; // EMSCRIPTEN_RESULT_UNKNOWN_TARGET
    if (width === 1 && height === 1) return 0;
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    return 0;
  },
});
