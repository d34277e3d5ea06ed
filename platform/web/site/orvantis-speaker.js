// The PC speaker in the page's audio thread: an AudioWorkletProcessor
// around the desktop's speaker (orvantis-speaker.wasm), rendering each
// quantum from the entries of the tone queue that the program's host sends
// (orvantis-sound.js): through the port, or through a ring in shared
// memory. Once the speaker rests with everything taken, it says so, and
// the page stops the audio until the next sound.
"use strict";

// About a quarter of a second at 48 kHz: how often the page is told how
// the speaker sounds, and that it still rests while the audio runs.
const IDLE_QUANTA = 100;

class OrvantisSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { module, ring } = options.processorOptions;
    const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: { proc_exit() {} } });
    this.wasm = instance.exports;
    this.wasm._initialize();
    this.speaker = this.wasm.orv_speaker_new(sampleRate);
    this.taken = 0;       // batches (port) or entries (ring) taken
    this.resting = false;  // so that the first quantum, silent, tells the page
    this.peak = 0;        // since the last rest
    this.blocks = 0;
    this.idle = 0;        // quanta rendered at rest since the last word of it
    if (ring) this.ring = { counters: new Int32Array(ring, 0, 2), entries: new Float64Array(ring, 8) };
    this.port.onmessage = (e) => this.takeBatch(e.data);
  }

  give(cleared, entries) {
    const room = this.wasm.orv_speaker_room(entries.length);
    new Float64Array(this.wasm.memory.buffer, room, entries.length).set(entries);
    this.wasm.orv_speaker_take(this.speaker, cleared ? 1 : 0, room, entries.length);
    this.resting = false;
  }

  takeBatch(batch) {
    this.give(batch.cleared, batch.entries);
    this.taken = batch.batch;
  }

  takeRing() {
    const { counters, entries } = this.ring;
    const head = Atomics.load(counters, 0);
    const size = entries.length / 3;
    for (let tail = this.taken; tail !== head; tail++) {
      const at = (tail % size) * 3;
      const ticks = entries[at + 1];
      this.give(entries[at + 2] !== 0, ticks > 0 ? [entries[at], ticks] : []);
    }
    this.taken = head;
    Atomics.store(counters, 1, head);
  }

  process(inputs, outputs) {
    if (this.ring) this.takeRing();
    const out = outputs[0][0];
    const at = this.wasm.orv_speaker_render(this.speaker, out.length);
    out.set(new Float32Array(this.wasm.memory.buffer, at, out.length));
    if (!this.resting) {
      this.blocks++;
      for (let i = 0; i < out.length; i++) this.peak = Math.max(this.peak, Math.abs(out[i]));
      if (this.wasm.orv_speaker_resting(this.speaker)) {
        this.resting = true;
        this.idle = 0;
        this.tell({ rest: this.taken });
      } else if (this.blocks >= IDLE_QUANTA) {
        this.tell({});  // how it sounds, now and then while it sounds
      }
    } else if (++this.idle >= IDLE_QUANTA) {
      // Still running at rest (the page started the audio again with
      // nothing to play): said again, so that it stops.
      this.idle = 0;
      this.tell({ rest: this.taken });
    }
    return true;
  }

  // Tells the page the loudest sample and the quanta rendered since it was
  // last told, with `word`.
  tell(word) {
    this.port.postMessage(Object.assign(word, { peak: this.peak, blocks: this.blocks }));
    this.peak = 0;
    this.blocks = 0;
  }
}

registerProcessor("orvantis-speaker", OrvantisSpeaker);
