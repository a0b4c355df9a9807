// SPDX-License-Identifier: MIT
// The bytes of a document as the tools wrote them, kept for saving and for showing, and the
// download of a document as a file.

/** The longest text a page can hold (V8's longest string, in characters). */
export const MAX_TEXT = 536870888;
// Once a document is too long to show, its chunks are handed to the browser's blob storage in
// pieces of this size instead of being kept in the page's memory.
const FOLD = 256 << 20;

/** A document arriving in chunks (ArrayBuffers) from a run. */
export class DocumentBytes {
  constructor() {
    this.chunks = [];
    this.parts = [];
    this.size = 0;
    this.pending = 0;
  }

  add(buffer) {
    if (this.savingOnly) throw new Error('the document is complete');
    this.chunks.push(buffer);
    this.size += buffer.byteLength;
    this.pending += buffer.byteLength;
    if (!this.fits() && this.pending >= FOLD) this.fold();
  }

  fold() {
    if (this.chunks.length) this.parts.push(new Blob(this.chunks));
    this.chunks = [];
    this.pending = 0;
  }

  /**
   * Keeps the bytes for saving only: they move into the browser's blob storage (which can page
   * them out to disk) instead of staying in the page's memory.
   */
  keepForSaving() {
    this.fold();
    this.savingOnly = true;
  }

  /** Whether the document can be read as one text (every byte of it at most one character). */
  fits() {
    return this.size <= MAX_TEXT;
  }

  blob() {
    if (!this.fits() || this.savingOnly) this.fold();
    return new Blob([...this.parts, ...this.chunks], { type: 'application/json' });
  }

  text() {
    if (this.savingOnly) throw new Error('the document is kept for saving only');
    const all = new Uint8Array(this.size);
    let at = 0;
    for (const c of this.chunks) {
      all.set(new Uint8Array(c), at);
      at += c.byteLength;
    }
    return new TextDecoder().decode(all);
  }
}

/** Offers `blob` as a download named `name`. The file is made by the browser: nothing is sent. */
export function saveBlob(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.hidden = true;
  document.body.append(a);
  a.click();
  a.remove();
  // The download has taken the blob by then.
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

export function sizeText(bytes) {
  if (bytes >= 1e9) return `${(bytes / 1e9).toFixed(2)} GB`;
  if (bytes < 1000) return `${bytes} bytes`;
  return bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB` : `${(bytes / 1e3).toFixed(1)} kB`;
}
