// The PC speaker through Web Audio. The desktop's speaker runs in the
// audio thread, in an AudioWorklet (orvantis-speaker.js with its module
// orvantis-speaker.wasm): the program's host sends it the entries of the
// tone queue as they are queued, through the worklet's port, or through
// shared memory where the page is cross-origin isolated. Where there are no
// worklets, a ScriptProcessor has the program's host render each block
// instead. The audio stops while the speaker rests, and starts again with
// the next sound. The volume and mute (F8, F9, F10 and the page's button,
// worked out by the host) go through a gain, are remembered in the site's
// storage, and the sound is silent while the tab is hidden.
"use strict";

var OrvantisSound = (function () {
  const SCRIPT_FRAMES = 1024;  // the ScriptProcessor's block: about 21 ms at 48 kHz
  const REMEMBERED = "orvantis.sound";
  // Room in shared memory for this many entries not yet taken (the tone
  // queue holds 38).
  const RING_ENTRIES = 1024;

  let audio = null;     // the AudioContext
  let output = null;    // the gain every path plays through
  let worklet = null;   // the worklet's node, once it runs
  let ring = null;      // shared memory to the worklet
  let loading = null;   // the worklet being set up
  let host = 0;
  let started = false;  // the first key or click came: the audio may run
  let sent = 0;         // batches of entries sent to the worklet
  let hidden = document.hidden;
  let gain = 1;
  let script = null;    // the ScriptProcessor, without worklets
  let block = 0;        // its block in the program's memory
  let scriptResting = false;  // its last block was silent
  let runs = () => {};  // told when the audio first runs
  let stopping = 0;     // the timer that stops the audio at rest

  const status = {
    path: "none",  // "worklet", "worklet-shared", "script"
    blocks: 0,     // blocks the speaker rendered while it sounded
    peak: 0,       // the loudest sample since the page began
    rests: 0,      // times the audio stopped at rest
    volume: 50,
    muted: false,
    starts: [],    // when each start of the audio (resume) was asked, in ms
    allowed: false,  // the audio has run: the browser allows it in this page
    gain: 1,       // what the sound is multiplied by now
  };

  function context() {
    if (audio) return audio;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    // The smallest buffers ("interactive") let the browser's audio service,
    // whose thread to the sound server is not real-time, drop a block now
    // and then when every core is busy (5 gaps in 3 minutes of tunes);
    // 15 ms gave none and a key's sound about 10 ms later, still well
    // within the latency the browser reports.
    audio = new Context({ latencyHint: 0.015 });
    audio.addEventListener("statechange", () => {
      if (audio.state !== "running" || status.allowed) return;
      status.allowed = true;
      runs();
    });
    output = audio.createGain();
    output.connect(audio.destination);
    applyGain();
    return audio;
  }

  // The audio is made ready once the game shows its first picture (a
  // browser that starts its audio takes a tenth of a second or more, in
  // which the page does nothing else: before, the picture would wait for
  // it), so that the worklet is there at the first key; the audio itself
  // runs only after that key.
  function warmUp() {
    if (audio) return;
    setTimeout(() => {
      if (!context()) return;
      if (audio.audioWorklet && window.AudioWorkletNode) loadWorklet();
      else useScript();
    });
  }

  // The program's host attaches its speaker; a program run again (Play
  // again) takes the worklet or the ScriptProcessor over.
  function prepare(pointer) {
    host = pointer;
    if (worklet) Module._orv_sound_forward(host);
    else if (script) block = Module._orv_sound_start(host, audio.sampleRate, SCRIPT_FRAMES);
    else if (audio && !loading) useScript();
  }

  function loadWorklet() {
    loading = Promise.all([
      audio.audioWorklet.addModule("orvantis-speaker.js"),
      WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(fetch("orvantis-speaker.wasm"))
        : fetch("orvantis-speaker.wasm").then((r) => r.arrayBuffer()).then(WebAssembly.compile),
    ]).then(([, module]) => {
      const options = { module };
      if (window.crossOriginIsolated && window.SharedArrayBuffer) {
        ring = makeRing();
        options.ring = ring.buffer;
      }
      worklet = new AudioWorkletNode(audio, "orvantis-speaker", {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: options,
      });
      worklet.port.onmessage = (e) => fromWorklet(e.data);
      worklet.connect(output);
      status.path = ring ? "worklet-shared" : "worklet";
      if (host) Module._orv_sound_forward(host);
      if (started) run();
    }).catch((error) => {
      console.warn("orvantis: no audio worklet (" + error + "): the sound is rendered by blocks");
      worklet = null;
      ring = null;
      loading = null;
      useScript();
    });
  }

  // The ring in shared memory: a head (entries written) and a tail (taken)
  // as 32-bit counters, then the entries as frequency, ticks and whether a
  // clear comes before them.
  function makeRing() {
    const buffer = new SharedArrayBuffer(8 + RING_ENTRIES * 24);
    return { buffer, counters: new Int32Array(buffer, 0, 2), entries: new Float64Array(buffer, 8) };
  }

  function writeRing(cleared, entries) {
    const { counters } = ring;
    let head = Atomics.load(counters, 0);
    const tail = Atomics.load(counters, 1);
    const count = Math.max(entries.length / 2, cleared ? 1 : 0);
    if (head - tail + count > RING_ENTRIES) return false;  // the worklet is stalled
    for (let i = 0; i < count; i++) {
      const at = ((head + i) % RING_ENTRIES) * 3;
      ring.entries[at] = i < entries.length / 2 ? entries[2 * i] : 0;
      ring.entries[at + 1] = i < entries.length / 2 ? entries[2 * i + 1] : 0;
      ring.entries[at + 2] = cleared && i === 0 ? 1 : 0;
    }
    Atomics.store(counters, 0, head + count);
    return true;
  }

  // ---- Called by the program's host ----
  // Entries queued (frequency and ticks, one after the other), after a
  // clear of the queue when `cleared`.
  function tones(cleared, entries) {
    if (!worklet) return;
    keepRunning();
    if (ring) {
      if (!writeRing(cleared, entries)) return;  // the worklet is stalled: dropped
    } else {
      sent++;
      worklet.port.postMessage({ batch: sent, cleared, entries });
    }
    run();
  }

  // What the worklet has taken so far: batches through the port, entries
  // through the ring.
  const given = () => (ring ? Atomics.load(ring.counters, 0) : sent);

  function fromWorklet(message) {
    if (typeof message.peak === "number") {
      status.peak = Math.max(status.peak, message.peak);
      status.blocks += message.blocks;
    }
    // At rest with everything given taken: nothing is lost by stopping.
    if ("rest" in message && message.rest === given()) stopSoon(() => message.rest === given());
  }

  // Stops the audio once what it has played is out of the device (stopped
  // at once, the browser drops the last sound's end), unless `still` says
  // otherwise by then or a sound comes meanwhile.
  function stopSoon(still) {
    if (stopping || audio.state !== "running") return;
    const out = 2 * ((audio.baseLatency || 0) + (audio.outputLatency || 0));
    stopping = setTimeout(() => {
      stopping = 0;
      if (!still() || audio.state !== "running") return;
      status.rests++;
      audio.suspend();
    }, 1000 * Math.max(0.1, out));
  }

  function keepRunning() {
    clearTimeout(stopping);
    stopping = 0;
  }

  // The audio runs, when the first input allowed it.
  function run() {
    if (!started || !audio || audio.state === "running") return;
    status.starts.push(performance.now());
    audio.resume();
  }

  // ---- Without worklets: the program's host renders each block ----
  function useScript() {
    if (script || !host) return;
    block = Module._orv_sound_start(host, audio.sampleRate, SCRIPT_FRAMES);
    if (!block) return;
    script = audio.createScriptProcessor(SCRIPT_FRAMES, 0, 1);
    script.onaudioprocess = (e) => {
      if (!host || !block) {  // between two runs of the program
        e.outputBuffer.getChannelData(0).fill(0);
        scriptResting = true;
        stopSoon(() => scriptResting);
        return;
      }
      const resting = Module._orv_sound_render(host);
      scriptResting = resting;
      const samples = HEAPF32.subarray(block >> 2, (block >> 2) + SCRIPT_FRAMES);
      e.outputBuffer.getChannelData(0).set(samples);
      if (!resting) {
        status.blocks++;
        status.peak = Math.max(status.peak, Math.abs(samples[0]), Math.abs(samples[SCRIPT_FRAMES >> 1]));
      }
      if (resting) stopSoon(() => scriptResting);
      else keepRunning();
    };
    script.connect(output);
    status.path = "script";
    if (started) run();
  }

  // ---- The level ----
  function applyGain() {
    if (!output) return;
    const value = hidden ? 0 : gain;
    status.gain = value;
    const param = output.gain;
    const now = audio.currentTime;
    // Silent from the next sample; a sound coming back glides in over a
    // few milliseconds, so that it does not click.
    param.cancelScheduledValues(0);
    param.setValueAtTime(value === 0 ? 0 : param.value, now);
    if (value !== 0) param.setTargetAtTime(value, now, 0.003);
  }

  function level(newGain, volume, muted) {
    gain = newGain;
    status.volume = volume;
    status.muted = muted;
    applyGain();
    try {
      localStorage.setItem(REMEMBERED, JSON.stringify({ volume, muted }));
    } catch (error) { /* the site's storage is refused: not remembered */ }
    const button = document.getElementById("mute");
    if (button) {
      button.textContent = muted ? "sound off" : "sound " + volume + " %";
      button.setAttribute("aria-pressed", muted ? "true" : "false");
    }
  }

  function remembered() {
    try {
      const kept = JSON.parse(localStorage.getItem(REMEMBERED) || "null");
      if (kept && Number.isInteger(kept.volume) && kept.volume >= 0 && kept.volume <= 100)
        return kept.volume * 2 + (kept.muted ? 1 : 0);
    } catch (error) { /* nothing remembered */ }
    return -1;
  }

  document.addEventListener("visibilitychange", () => {
    hidden = document.hidden;
    applyGain();
  });

  return {
    status,
    prepare,
    warmUp,
    // The first key or click: browsers let the audio run from then on.
    allow() {
      started = true;
      if (!status.allowed) run();
    },
    running: () => !!audio && audio.state === "running",
    possible: () => !!(window.AudioContext || window.webkitAudioContext),
    allowed: () => status.allowed,
    onRuns(fn) { runs = fn; },
    // The program has ended: its host goes away.
    detach() {
      host = 0;
      block = 0;
    },
    // The gain every path plays through, for the page's tests to listen to.
    output: () => output,
    state: () => (audio ? audio.state : "none"),
    latency: () => (audio ? { base: audio.baseLatency || 0, output: audio.outputLatency || 0,
                               rate: audio.sampleRate } : null),
    ready: () => loading || Promise.resolve(),
    tones,
    wanted: run,
    level,
    remembered,
  };
})();
