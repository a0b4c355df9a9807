// SPDX-License-Identifier: MIT
// What an error line of the tools means to a driver, and what to try.

const RETAKE =
  'Take the file again from the simulator\u2019s telemetry folder, after the session has ended ' +
  '(leave the car or quit the session first), and open the new copy.';

/** One entry per kind of error: a short title, what it usually means, what to try. */
export const ERROR_HELP = {
  UnexpectedEof: {
    title: 'The file ends early',
    means:
      'The file is shorter than its own header says. Either it is not a telemetry recording ' +
      '(an .ibt file always holds a header, the session information and the samples), or it was ' +
      'copied while the simulator was still writing it, or the copy was cut short.',
    tryThis: RETAKE,
  },
  InvalidData: {
    title: 'The file contradicts itself',
    means:
      'A length or the place of a channel in the file\u2019s header is impossible: the file is ' +
      'damaged, or it is not a telemetry recording.',
    tryThis: `${RETAKE} If every copy fails, the simulator wrote it damaged (for instance when it crashed during the session).`,
  },
  InvalidInput: {
    title: 'The file points outside itself',
    means:
      'The header gives a position before the start of the file: the file is damaged, or it is ' +
      'not a telemetry recording.',
    tryThis: RETAKE,
  },
  NotFound: {
    title: 'The file is gone',
    means: 'The file was moved, renamed or deleted after it was chosen.',
    tryThis: 'Choose the file again where it is now.',
  },
  PermissionDenied: {
    title: 'The file may not be read',
    means: 'The browser was refused access to the file.',
    tryThis:
      'Copy the recording into a folder of your own (for instance Documents) and open the copy.',
  },
  ReadFailed: {
    title: 'The file could not be read',
    means:
      'Reading the file failed part way: it was changed, moved or deleted while it was read, or ' +
      'it lies on a drive that went away (a USB stick, a network folder).',
    tryThis: `Choose the file again. If the simulator is still writing it, wait until the session has ended. ${RETAKE}`,
  },
  WriteFailed: {
    title: 'The document could not be written',
    means:
      'The page keeps the document in the browser\u2019s memory, and the browser refused to take more.',
    tryThis:
      'Close other tabs and programs and try again, or use the command-line tool for this recording.',
  },
  ParseInt: {
    title: 'Not a lap number',
    means: 'The lap number is not a whole number.',
    tryThis: 'Choose one of the laps of the session.',
  },
  Crash: {
    title: 'The analysis stopped',
    means:
      'The browser stopped the analysis before it finished, most likely because the recording ' +
      'needs more memory than the browser gives one page.',
    tryThis:
      'Close other tabs and try again, or run the command-line tool (sesscan) on this recording; ' +
      'it writes the same document.',
  },
  Other: {
    title: 'The recording could not be read',
    means: 'The tool stopped with the error above.',
    tryThis: RETAKE,
  },
};

/** The kind of error an error line ("Error: ...") reports: a key of ERROR_HELP. */
export function errorKind(line) {
  let m = /^Error: Os \{ code: \d+, kind: (\w+), message: /.exec(line);
  if (m) {
    if (['NotFound', 'PermissionDenied', 'InvalidInput'].includes(m[1])) return m[1];
    return ['StorageFull', 'FileTooLarge'].includes(m[1]) ? 'WriteFailed' : 'ReadFailed';
  }
  m = /^Error: Error \{ kind: (\w+), message: /.exec(line);
  if (m) return m[1] === 'WriteZero' ? 'WriteFailed' : ERROR_HELP[m[1]] ? m[1] : 'Other';
  if (/^Error: Error\(".*", line: 0, column: 0\)$/.test(line)) return 'WriteFailed';
  if (/^Error: ParseIntError \{ kind: \w+ \}$/.test(line)) return 'ParseInt';
  return 'Other';
}

/** The error line of a run's standard error: its last line that begins with "Error: ". */
export function errorLine(stderr) {
  const lines = stderr.split('\n').filter((l) => l.startsWith('Error: '));
  return lines.length ? lines[lines.length - 1] : null;
}
