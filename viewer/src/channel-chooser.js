// SPDX-License-Identifier: MIT
// The choice of channels drawn as traces: one choice for the whole page, kept
// across laps and documents and in the page's address (`#channels=s,th,b`),
// so that a view can be bookmarked or shared.
import { h } from './dom.js';
import { CHANNELS, CHANNEL_BY_ID, DEFAULT_CHANNELS } from './channels.js';

/** The channels named in the page's address, or null. */
function fromAddress() {
  const v = new URLSearchParams(location.hash.slice(1)).get('channels');
  if (v === null) return null;
  return v.split(',').filter((id) => id in CHANNEL_BY_ID);
}

let chosen = fromAddress() ?? [...DEFAULT_CHANNELS];

/** The channels chosen, in the order of the channel list. */
export function chosenChannels() {
  return CHANNELS.filter((c) => chosen.includes(c.id)).map((c) => c.id);
}

/** Chooses the channels and writes them into the page's address. */
export function chooseChannels(ids) {
  chosen = [...ids];
  const params = new URLSearchParams(location.hash.slice(1));
  params.set('channels', chosenChannels().join(','));
  // A comma reads better than its escape in an address.
  history.replaceState(null, '', `#${params.toString().replace(/%2C/g, ',')}`);
}

/**
 * A chooser of channels: a list of check boxes, one for each channel that
 * `available` (channel records of `channels.js`) holds, each named with its
 * unit. `onChange` is called after the choice changed.
 */
export class ChannelChooser {
  constructor(onChange) {
    this.onChange = onChange;
    this.summary = h('summary', null, 'Channels');
    this.list = h('div', { class: 'channel-list' });
    this.el = h('details', { class: 'channel-chooser' }, this.summary, this.list);
    this.available = [];
  }

  /** Shows the channels the laps drawn carry; a chosen channel they lack stays chosen. */
  setAvailable(available) {
    const ids = available.map((c) => c.id).join(',');
    if (ids === this.availableIds) return this.update();
    this.availableIds = ids;
    this.available = available;
    this.list.replaceChildren(
      ...available.map((c) =>
        h(
          'label',
          { title: `sample member "${c.member}"` },
          h('input', {
            type: 'checkbox',
            value: c.id,
            onchange: () => this.changed(),
          }),
          ` ${c.label}${c.unit ? ` (${c.unit})` : ''}`,
        ),
      ),
    );
    this.update();
  }

  update() {
    const now = chosenChannels();
    for (const box of this.list.querySelectorAll('input')) box.checked = now.includes(box.value);
    const shown = now.filter((id) => this.available.some((c) => c.id === id)).length;
    this.summary.textContent = `Channels (${shown})`;
  }

  changed() {
    const boxes = [...this.list.querySelectorAll('input')];
    const on = boxes.filter((b) => b.checked).map((b) => b.value);
    // Channels this document lacks keep their place in the choice for the documents that have them.
    const kept = chosenChannels().filter((id) => !boxes.some((b) => b.value === id));
    chooseChannels([...kept, ...on]);
    this.update();
    this.onChange();
  }
}
