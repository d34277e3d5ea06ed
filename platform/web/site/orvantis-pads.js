// Game controllers in the page: the Gamepad API read at every display
// frame while a pad is connected (and not at all otherwise), each input
// whose value changed handed on to the program's host, which makes PC
// keys of them with the desktop's bindings. Pads in the standard layout
// only: their buttons and axes are the ones the bindings name.
"use strict";

var OrvantisPads = (function () {
  const AXIS = 100;      // the host's number of axis 0
  const TRIGGERS = new Set([6, 7]);  // the buttons whose value runs from 0 to 1
  // Axes and triggers are handed on in 64ths, so that their noise does
  // not wake the program at every frame.
  const step = (value) => Math.round(value * 64) / 64;
  let give = null;       // hands an event to the program
  let polling = 0;       // the display frame asked for, while pads are connected
  const last = new Map();  // pad index -> the values handed on, by input
  const status = { polls: 0, connected: 0 };

  function connectedPads() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    return Array.from(pads || []).filter((p) => p && p.connected && p.mapping === "standard");
  }

  function poll() {
    polling = 0;
    status.polls++;
    const pads = connectedPads();
    const seen = new Set();
    for (const pad of pads) {
      seen.add(pad.index);
      if (!last.has(pad.index)) last.set(pad.index, new Map());
      const values = last.get(pad.index);
      pad.buttons.forEach((button, i) =>
        change(pad.index, values, i, TRIGGERS.has(i) ? step(button.value) : button.pressed ? 1 : 0));
      pad.axes.forEach((axis, i) => change(pad.index, values, AXIS + i, step(axis)));
    }
    for (const index of [...last.keys()]) {
      if (seen.has(index)) continue;
      last.delete(index);
      give({ kind: 6, pad: index });
    }
    status.connected = pads.length;
    if (pads.length) polling = requestAnimationFrame(poll);
  }

  function change(pad, values, input, value) {
    if ((values.get(input) || 0) === value) return;
    values.set(input, value);
    give({ kind: 5, pad, input, value });
  }

  function start() {
    if (!polling && give) polling = requestAnimationFrame(poll);
  }

  return {
    status,
    // `handOn` takes each event for the program.
    attach(handOn) {
      give = handOn;
      window.addEventListener("gamepadconnected", start);
      // A pad that went away is seen at the next poll, which then stops
      // when it was the last one.
      window.addEventListener("gamepaddisconnected", start);
      if (connectedPads().length) start();
    },
  };
})();
