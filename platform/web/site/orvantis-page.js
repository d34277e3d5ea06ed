// The browser's side of the game: the page's events queued for the
// program, its frames drawn on the canvas, the PC speaker through Web
// Audio, the recording offered as a download. The player's files are
// OrvantisStore's (orvantis-store.js). The program (orvantis.js) calls the
// functions of `Orvantis`; keys go to it by their KeyboardEvent names,
// which it looks up in the table of keyboard keys it shares with the
// desktop's host.
"use strict";

var Orvantis = (function () {
  const PLAYER_FOLDER = "/player";
  const RECORDING = "/recording/orvantis.rec";

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const notice = $("notice");
  const params = new URLSearchParams(location.search);
  const recording = params.get("record") === "1";

  const queue = [];
  let wake = null;       // ends a wait that ends on input
  let image = null;
  let drawPending = false;
  let started = false;   // the first key or click came: sound may start
  const held = new Set();  // codes held down, for the chords and the blur

  // What the page shows and knows, for the page's tests and benchmarks.
  const status = {
    frames: 0, programFrameAt: 0, firstPictureAt: 0, waitingForKey: false, ended: false, endText: "",
    storage: "pending", written: [], sound: false, restored: false, runs: 1,
    get soundPeak() { return OrvantisSound.status.peak; },
    // The page's first frame (index.html draws it), the program's first, and
    // its first picture that is more than black.
    get firstFrameAt() { return window.orvantisFirstFrameAt || 0; },
    // The store's own figures: files stored, failed stores, saves under way.
    get synced() { return OrvantisStore.status.stored; },
    get storeFailed() { return OrvantisStore.status.failed; },
    get syncing() { return OrvantisStore.busy(); },
    get removedLeftovers() { return OrvantisStore.status.removed; },
  };

  function push(event) {
    queue.push(event);
    if (wake) wake();
  }

  function say(text, attention) {
    notice.textContent = text;
    notice.classList.toggle("attention", !!attention);
  }

  // ---- The screen: the latest frame, drawn at the next display frame ----
  // The program keeps each frame in its memory until the next; the canvas
  // takes it from there when it draws.
  let frame = { pointer: 0, width: 0, height: 0 };
  // The rows to draw at the next display frame: from `top` up to `bottom`.
  let top = 0, bottom = 0;

  function show(pointer, width, height, first, count) {
    frame = { pointer, width, height };
    const from = count < 0 ? 0 : first, to = count < 0 ? height : first + count;
    if (!drawPending) {
      top = from;
      bottom = to;
      drawPending = true;
      requestAnimationFrame(draw);
    } else {
      top = Math.min(top, from);
      bottom = Math.max(bottom, to);
    }
  }

  function draw() {
    drawPending = false;
    const { pointer, width, height } = frame;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      top = 0;
      bottom = height;
      fit();
    }
    // A view of the program's memory, made again when the frame moved or
    // the memory grew.
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pointer ||
        image.width !== width || image.height !== height)
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pointer, width * height * 4),
                            width, height);
    // Only the rows that changed go onto the canvas.
    context.putImageData(image, 0, 0, 0, top, width, bottom - top);
    if (status.frames++ === 0) status.programFrameAt = performance.now();
    if (!status.firstPictureAt && lit(image)) {
      status.firstPictureAt = performance.now();
      OrvantisSound.warmUp();
    }
  }

  // The frame is more than the black of the machine's start.
  function lit(picture) {
    const pixels = new Uint32Array(picture.data.buffer, picture.data.byteOffset,
                                   picture.width * picture.height);
    for (let i = 0; i < pixels.length; i++) if ((pixels[i] & 0xffffff) !== 0) return true;
    return false;
  }

  // The picture at 4:3 as large as the room allows: beside the touch
  // controls on a wide screen, as wide as the screen above them and the
  // world hall of fame's part on a tall one (the page's style lays them
  // out so).
  function fit() {
    const stage = $("stage");
    let w, h;
    if (innerHeight > innerWidth) {
      const controls = Math.max(0, ...Array.from(document.querySelectorAll("#stage > .touch"),
                                                 (part) => part.hidden ? 0 : part.offsetHeight));
      const world = $("world");
      w = stage.clientWidth;
      h = stage.clientHeight - controls - (world.hidden ? 0 : world.offsetHeight);
    } else {
      const box = $("screen-box");
      w = box.clientWidth;
      h = box.clientHeight;
    }
    const width = Math.max(1, Math.floor(Math.min(w, h * 4 / 3)));
    canvas.style.width = width + "px";
    canvas.style.height = Math.floor(width * 3 / 4) + "px";
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    const page = document.documentElement;
    if (!page.requestFullscreen) return;
    page.requestFullscreen().then(() => {
      // Where the browser allows, Esc and the browser's shortcuts reach the game.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }).catch(() => {});
  }

  // ---- Keys ----
  function isControl(target) {
    return target && target !== typing && /^(INPUT|BUTTON|A|SELECT|TEXTAREA)$/.test(target.tagName);
  }

  function keyEvent(kind, e) {
    return { kind, code: e.code, key: e.key, chord: e.ctrlKey || held.has("AltLeft") };
  }

  function onKeyDown(e) {
    if (isControl(e.target)) return;
    if (e.code === "F11") {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    firstInput();
    // A device's keyboard that tells no key: its text comes as input.
    if (e.target === typing && (e.key === "Unidentified" || e.keyCode === 229)) return;
    // Keep the browser's own reload and its developer tools.
    if (e.code === "F5" || e.code === "F12") return;
    e.preventDefault();
    if (e.repeat || status.ended) return;  // the machine repeats keys itself
    held.add(e.code);
    push(keyEvent(1, e));
  }

  function onKeyUp(e) {
    if (isControl(e.target) || e.code === "F11") return;
    if (!held.has(e.code)) return;
    held.delete(e.code);
    e.preventDefault();
    push(keyEvent(2, e));
  }

  // Keys released while another window has the focus never come: none stays held.
  function releaseAll() {
    held.clear();
    for (const b of document.querySelectorAll(".touch button.held")) b.classList.remove("held");
    push({ kind: 3 });
  }

  // ---- Touch controls and the device's keyboard ----
  const typing = $("typing");

  function pressButton(button, down, e) {
    e.preventDefault();
    const code = button.dataset.code;
    if (down) {
      firstInput();
      if (button.setPointerCapture && e.pointerId !== undefined)
        button.setPointerCapture(e.pointerId);
      if (held.has(code)) return;
      held.add(code);
      button.classList.add("held");
      push({ kind: 1, code, key: "", chord: false });
    } else if (held.has(code)) {
      held.delete(code);
      button.classList.remove("held");
      push({ kind: 2, code, key: "", chord: false });
    }
  }

  function setUpTouch() {
    const touch = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
    for (const part of document.querySelectorAll(".touch")) part.hidden = !touch;
    for (const button of document.querySelectorAll(".touch button[data-code]")) {
      button.addEventListener("pointerdown", (e) => pressButton(button, true, e));
      for (const end of ["pointerup", "pointercancel", "lostpointercapture"])
        button.addEventListener(end, (e) => pressButton(button, false, e));
      button.addEventListener("contextmenu", (e) => e.preventDefault());
    }
    $("keyboard").addEventListener("click", () => {
      firstInput();
      typing.focus();
    });
    typing.addEventListener("input", () => {
      if (typing.value) push({ kind: 4, key: typing.value });
      typing.value = "";
    });
    // A phone's keyboard deletes without a key event of its own.
    typing.addEventListener("beforeinput", (e) => {
      if (e.inputType !== "deleteContentBackward") return;
      e.preventDefault();
      push({ kind: 1, code: "", key: "Backspace", chord: false });
      push({ kind: 2, code: "", key: "Backspace", chord: false });
    });
  }

  // ---- Sound: browsers let it start only after the first key, click or tap ----
  const touchScreen = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
  const startNotice = (touchScreen ? "Tap to start." : "Press a key or click to start.");

  function firstInput() {
    if (!started) {
      started = true;
      status.sound = true;
      if (!OrvantisSound.possible()) soundRuns();
    }
    OrvantisSound.allow();
  }

  // The notice to start goes once the sound runs.
  function soundRuns() {
    if (notice.textContent.includes(startNotice)) say(recording ? "Recording this run." : "");
  }

  // Browsers count only some events as the player's: a touch counts when
  // it ends, not when it begins. Until the sound runs, each of them asks
  // for it again.
  function kickSound() {
    if (started && !OrvantisSound.allowed()) OrvantisSound.allow();
  }

  // ---- The player's files: the store behind the player's folder ----
  function mountPlayerFolder() {
    FS.mkdir(PLAYER_FOLDER);
    addRunDependency("player-files");
    OrvantisStore.useMerge(mergeTables);
    OrvantisStore.load(PLAYER_FOLDER, { stored: storeWorks, failed: storeFailed })
      .then(() => { status.storage = "ok"; }, storageRefused)
      .finally(() => removeRunDependency("player-files"));
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }

  function storageLine(text) {
    const line = $("storage");
    line.textContent = text;
    line.hidden = !text;
  }

  function storageRefused(error) {
    status.storage = "refused";
    console.warn("orvantis: no storage: " + error);
    storageLine("This browser does not let the page keep files: the scores will not be kept.");
  }

  // A save the store refused (full, say): the game goes on, and the next
  // save tries again.
  function storeFailed() {
    storageLine("The browser's storage is full: the scores could not be kept.");
  }

  // The program's own merge of two tables (orv_merge_table), for a table
  // another tab stored after this tab's program had saved its own.
  function mergeTables(known, ours, stored) {
    const parts = [known || new Uint8Array(0), ours, stored];
    const at = parts.map((bytes) => {
      const pointer = Module._malloc(Math.max(1, bytes.length));
      HEAPU8.set(bytes, pointer);
      return pointer;
    });
    const size = Module._malloc(4);
    const merged = Module._orv_merge_table(at[0], known ? known.length : -1, at[1], ours.length,
                                           at[2], stored.length, size);
    const bytes = HEAPU8.slice(merged, merged + HEAP32[size >> 2]);
    for (const pointer of [...at, size]) Module._free(pointer);
    return bytes;
  }

  function storeWorks() {
    if (!OrvantisStore.unsaved().length) storageLine("");
  }

  // ---- The end ----
  function ended(text) {
    OrvantisSound.detach();
    status.ended = true;
    status.endText = text;
    releaseAll();
    say("The game has ended.");
    if (recording) offerRecording();
    const again = $("again");
    again.hidden = false;
    again.focus();
  }

  // The player's stored `name` could not be read, and the run ended on the
  // error screen: the page offers the broken file for download and to put
  // the shipped one back (the store forgets the player's).
  function offerShipped(name) {
    let bytes;
    try {
      bytes = FS.readFile(PLAYER_FOLDER + "/" + name);
    } catch (error) {
      return;
    }
    const broken = $("broken");
    broken.download = name;
    broken.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    broken.hidden = false;
    const restore = $("restore");
    restore.hidden = false;
    say("The stored hall of fame cannot be read.", true);
    restore.onclick = () => {
      restore.disabled = true;
      OrvantisStore.remove(name).then(() => {
        status.restored = true;
        restore.hidden = true;
        say("The shipped hall of fame is back: play again.", true);
      }, (error) => {
        restore.disabled = false;
        say("The stored hall of fame could not be removed: " + error, true);
      });
    };
  }

  // The program again, in the same page: the sound the player allowed
  // goes on, and the player's files are the store's.
  function playAgain() {
    for (const id of ["again", "download", "restore", "broken"]) {
      const part = $(id);
      part.hidden = true;
      if (part.href && part.href.startsWith("blob:")) URL.revokeObjectURL(part.href);
    }
    status.ended = false;
    status.endText = "";
    status.restored = false;
    status.runs++;
    queue.length = 0;
    held.clear();
    canvas.focus();
    Module.callMain([]);
  }

  function offerRecording() {
    try {
      const bytes = FS.readFile(RECORDING);
      const link = $("download");
      link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
      link.hidden = false;
    } catch (error) {
      console.warn("orvantis: no recording to offer: " + error);
    }
  }

  function setUpPage() {
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", releaseAll);
    document.addEventListener("visibilitychange", () => { if (document.hidden) releaseAll(); });
    canvas.addEventListener("pointerdown", () => { firstInput(); canvas.focus(); });
    window.addEventListener("resize", fit);
    document.addEventListener("fullscreenchange", fit);
    $("fullscreen").addEventListener("click", (e) => {
      e.currentTarget.blur();
      toggleFullscreen();
    });
    $("again").addEventListener("click", playAgain);
    for (const kind of ["pointerup", "touchend", "keydown", "click"])
      window.addEventListener(kind, kickSound, true);
    OrvantisSound.onRuns(soundRuns);
    // The sound's button is the F8 key: the program's host mutes.
    $("mute").addEventListener("click", (e) => {
      e.currentTarget.blur();
      firstInput();
      push({ kind: 1, code: "F8", key: "F8", chord: false });
      push({ kind: 2, code: "F8", key: "F8", chord: false });
    });
    const record = $("record");
    record.checked = recording;
    record.addEventListener("change", () => {
      params.set("record", record.checked ? "1" : "0");
      location.search = params.toString();
    });
    setUpTouch();
    OrvantisPads.attach(push);
    fit();
    canvas.focus();
  }

  // The site kept for playing without the network (service-worker.js).
  function keepTheSite() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("service-worker.js").catch((error) =>
      console.warn("orvantis: the site cannot be kept for offline play: " + error));
  }

  setUpPage();

  return {
    status,
    recordingPath: RECORDING,
    // The player asked for the run's recording (?record=1), to download.
    recordsForThePlayer: recording,
    // ---- For the page's other parts (orvantis-world.js) ----
    push,
    fit,
    playAgain,
    // ---- Called by the program ----
    attach() {
      keepTheSite();
      if (OrvantisSound.allowed()) say(recording ? "Recording this run." : "");
      else say(recording ? "Recording. " + startNotice : startNotice, true);
    },
    hasEvents: () => queue.length > 0,
    takeEvent: () => queue.shift() || null,
    wait(ms, mode) {
      const onInput = mode > 0;
      return new Promise((resolve) => {
        let timer = 0;
        const finish = () => {
          clearTimeout(timer);
          if (wake === finish) wake = null;
          status.waitingForKey = false;
          resolve();
        };
        if (onInput && queue.length) return finish();
        // Browsers count a timer's delay in whole milliseconds, cut down: a
        // wait would end before its time and have to sleep once more.
        timer = setTimeout(finish, Math.ceil(ms));
        if (onInput) wake = finish;
        status.waitingForKey = mode === 2;
      });
    },
    show,
    audioState: () => OrvantisSound.state(),
    // Recorded when asked, and always when the world hall of fame takes runs.
    recordAsked: () => OrvantisWorld.recording() || recording,
    fileWritten(name) {
      status.written.push(name);
      OrvantisStore.written(name);
    },
    tell: (line) => console.log("orvantis: " + line),
    ended,
    offerShipped,
    mountPlayerFolder,
  };
})();

var Module = {
  preRun: [() => Orvantis.mountPlayerFolder(), () => OrvantisWorld.prepare()],
  print: (line) => console.log(line),
  printErr: (line) => console.warn(line),
};
