#!/usr/bin/env python3
"""Writes the game's pieces of music as standard MIDI files into content/music/.

The pieces are composed here, in Persian modes, as phrases of scale degrees; this script
turns them into MIDI for the SoundFont player. A composer who prefers a sequencer replaces
any .mid file with their own export (format 0 or 1, General MIDI instruments): the game
only needs the file.

Quarter tones (koron, half-flat) cannot sit on a keyboard note, so each instrument that
needs them gets a second channel, bent down half a semitone, and its koron notes go there.

    python3 tools/compose_music.py [OUTPUT_DIR]
"""
import os
import struct
import sys

TPQ = 480  # ticks per quarter note
E = TPQ // 2  # an eighth
S = TPQ // 4  # a sixteenth

# General MIDI programs (0-based) standing in for the Persian instruments.
SANTUR = 15      # Dulcimer: the hammered santur
SETAR = 24       # Nylon guitar: the plucked tar and setar
NEY = 77         # Shakuhachi: breathy, like the reed flute ney
KAMANCHEH = 110  # Fiddle: the bowed kamancheh
STRINGS = 48     # String ensemble: a soft drone under everything
DRUMS = 9        # the General MIDI percussion channel

# Frame drum (daf) and goblet drum (tombak) from the General MIDI kit.
DOM = 64    # low conga: the deep centre stroke
TAK = 62    # muted high conga: the rim stroke
RING = 54   # tambourine: the daf's rings
BASS_DOM = 35


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


# Modes: the notes of the scale above the tonic, in semitones, with the koron degrees.
# (semitones, koron): a koron note is written as the semitone above and bent down.
MODES = {
    # Shur on its tonic: 1, 2 koron, b3, 4, 5, b6, b7.
    "shur": [(0, False), (2, True), (3, False), (5, False), (7, False), (8, False), (10, False)],
    # Mahur: the bright one, like the major scale.
    "mahur": [(0, False), (2, False), (4, False), (5, False), (7, False), (9, False), (11, False)],
    # Chahargah: 1, 2 koron, 3, 4, 5, 6 koron, 7: stately and festive.
    "chahargah": [(0, False), (2, True), (4, False), (5, False), (7, False), (9, True), (11, False)],
    # Dashti lives in Shur with its weight on the fifth and a lowered sixth.
    "dashti": [(0, False), (2, True), (3, False), (5, False), (7, False), (8, False), (10, False)],
}


class Mode:
    def __init__(self, name, tonic):
        self.steps = MODES[name]
        self.tonic = tonic  # MIDI note of degree 0

    def note(self, degree):
        octave, d = divmod(degree, 7)
        semis, koron = self.steps[d]
        return self.tonic + 12 * octave + semis, koron


class Part:
    """One instrument: a channel for its plain notes and one, bent, for its koron notes."""

    def __init__(self, song, name, program, channel, koron_channel=None, volume=100, pan=64, reverb=40):
        self.song, self.name, self.program = song, name, program
        self.channel, self.koron_channel = channel, koron_channel
        self.volume, self.pan, self.reverb = volume, pan, reverb
        self.events = []  # (tick, order, bytes)

    def setup(self):
        for ch, bend in ((self.channel, 8192), (self.koron_channel, 8192 - 2048)):
            if ch is None:
                continue
            ev = [
                bytes([0xB0 | ch, 101, 0]), bytes([0xB0 | ch, 100, 0]),  # pitch-bend range...
                bytes([0xB0 | ch, 6, 2]), bytes([0xB0 | ch, 38, 0]),     # ...two semitones
                bytes([0xB0 | ch, 7, self.volume]), bytes([0xB0 | ch, 10, self.pan]),
                bytes([0xB0 | ch, 91, self.reverb]), bytes([0xB0 | ch, 93, 0]),
                bytes([0xE0 | ch, bend & 0x7F, bend >> 7]),
            ]
            if ch != DRUMS:
                ev.append(bytes([0xC0 | ch, self.program]))
            for i, b in enumerate(ev):
                self.events.append((0, i, b))

    def hit(self, tick, length, key, velocity, koron=False):
        ch = self.koron_channel if koron and self.koron_channel is not None else self.channel
        velocity = max(1, min(127, int(velocity)))
        self.events.append((tick, 2, bytes([0x90 | ch, key, velocity])))
        self.events.append((tick + max(1, length - 8), 1, bytes([0x80 | ch, key, 0])))


class Song:
    """A piece; `bpm` counts quarter notes a minute."""

    def __init__(self, name, bpm, numerator, denominator):
        self.name, self.bpm = name, bpm
        self.numerator, self.denominator = numerator, denominator
        self.parts = []
        self.length = 0

    def part(self, *args, **kwargs):
        p = Part(self, *args, **kwargs)
        p.setup()
        self.parts.append(p)
        return p

    def bar(self):
        return self.numerator * TPQ * 4 // self.denominator

    def write(self, path):
        tempo = int(60_000_000 / self.bpm)
        denom_pow = {2: 1, 4: 2, 8: 3}[self.denominator]
        meta = b"\x00\xff\x03" + vlq(len(self.name)) + self.name.encode()
        meta += b"\x00\xff\x51\x03" + struct.pack(">I", tempo)[1:]
        meta += b"\x00\xff\x58\x04" + bytes([self.numerator, denom_pow, 24, 8])
        meta += vlq(self.length) + b"\xff\x2f\x00"
        tracks = [meta]
        for p in self.parts:
            body = b"\x00\xff\x03" + vlq(len(p.name)) + p.name.encode()
            last = 0
            for tick, _, data in sorted(p.events, key=lambda e: (e[0], e[1])):
                tick = min(tick, self.length)  # the loop point ends every note
                body += vlq(tick - last) + data
                last = tick
            body += vlq(self.length - last) + b"\xff\x2f\x00"
            tracks.append(body)
        with open(path, "wb") as f:
            f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TPQ))
            for t in tracks:
                f.write(b"MTrk" + struct.pack(">I", len(t)) + t)


def phrase(part, mode, start, text, octave=0, velocity=80, tremolo=False, accent=None, grace=False):
    """Plays a phrase of "degree:eighths" tokens ("-" rests) from `start`; returns its end.

    Degrees count the mode's notes from the tonic (7 is the octave, -1 the note below). With
    `tremolo`, notes of a quarter or longer are struck as the santur's riz: fast repeated
    strokes fading away. With `grace`, long notes are approached from the note above in a
    quick turn (the tekieh of a ney or a voice)."""
    t = start
    for i, token in enumerate(text.split()):
        deg, dur = token.split(":")
        length = int(float(dur) * E)
        if deg != "-":
            key, koron = mode.note(int(deg) + 7 * octave)
            v = velocity + (12 if accent and i in accent else 0)
            if grace and length >= 3 * E:
                up, up_koron = mode.note(int(deg) + 1 + 7 * octave)
                part.hit(t, S // 2, up, v * 0.8, up_koron)
                part.hit(t + S // 2, S // 2, key, v * 0.8, koron)
                t += S
                length -= S
            if tremolo and length >= 2 * E:
                strokes = length // (S // 2 * 2)
                for k in range(strokes):
                    part.hit(t + k * S, S, key, v * (0.95 - 0.35 * k / max(1, strokes)), koron)
            else:
                part.hit(t, length, key, v, koron)
        t += length
    return t


def drone(part, mode, start, end, degrees=(0, 4), octave=-1, velocity=45, every=None):
    """Tonic and fifth held under the melody, restruck every `every` ticks."""
    step = every or (end - start)
    t = start
    while t < end:
        for d in degrees:
            key, koron = mode.note(d + 7 * octave)
            part.hit(t, min(step, end - t), key, velocity, koron)
        t += step


def rhythm(part, start, bars, bar_ticks, pattern, velocity=70):
    """A drum pattern of "stroke:sixteenths" tokens, repeated for `bars`."""
    strokes = {"D": DOM, "T": TAK, "R": RING, "B": BASS_DOM}
    for b in range(bars):
        t = start + b * bar_ticks
        for token in pattern.split():
            s, dur = token.split(":")
            for ch in s:
                if ch in strokes:
                    v = velocity * (1.0 if ch in "DB" else 0.75 if ch == "T" else 0.5)
                    part.hit(t, S, strokes[ch], v)
            t += int(float(dur) * S)


# --- The main page: calm, Shur on D, a slow 6/8, about 94 s before it repeats -------------
def mainpage():
    song = Song("mainpage_music", 96, 6, 8)  # a quarter at 96: a gentle rocking 6/8
    m = Mode("shur", 62)  # D4
    bar = song.bar()
    santur = song.part("santur", SANTUR, 0, 1, volume=104, pan=52, reverb=60)
    ney = song.part("ney", NEY, 2, 3, volume=92, pan=76, reverb=70)
    setar = song.part("setar", SETAR, 4, 5, volume=86, pan=40, reverb=45)
    pad = song.part("drone", STRINGS, 6, 7, volume=58, pan=64, reverb=80)
    daf = song.part("daf", 0, DRUMS, volume=70, pan=70, reverb=40)

    # A: the santur opens on the tonic and circles the koron second, the heart of Shur.
    a1 = "4:2 3:1 2:1 1:1 2:1  1:3 0:3  2:1 3:1 4:1 3:2 2:1  1:6"
    a2 = "4:2 5:1 4:1 3:1 2:1  3:3 2:1 1:2  2:1 1:1 0:1 1:2 -1:1  0:6"
    # B: the ney climbs to the upper tonic and sings there.
    b1 = "4:3 5:2 6:1  7:4 6:1 5:1  6:2 5:1 4:3  5:6"
    b2 = "7:2 8:1 7:1 6:2  5:3 4:3  5:1 4:1 3:1 2:2 1:1  2:6"
    # C: the descent home (forud), ending on the tonic.
    c1 = "3:2 2:1 1:2 2:1  3:3 4:3  2:2 1:1 0:3  1:6"
    c2 = "4:2 3:1 2:2 1:1  2:3 1:2 -1:1  0:6  -:6"

    t = 0
    t = phrase(santur, m, t, a1, velocity=78, tremolo=True)
    t = phrase(santur, m, t, a2, velocity=74, tremolo=True)
    t = phrase(santur, m, t, a1, velocity=80, tremolo=True)
    t = phrase(santur, m, t, a2, velocity=76, tremolo=True)
    sec_b = t
    t = phrase(ney, m, t, b1, velocity=84, grace=True)
    t = phrase(ney, m, t, b2, velocity=80, grace=True)
    t = phrase(ney, m, t, b1, velocity=86, grace=True)
    t = phrase(ney, m, t, b2, velocity=82, grace=True)
    # the santur answers the ney an octave down, sparsely
    for k in range(4):
        phrase(santur, m, sec_b + k * 4 * bar + 2 * bar, "4:1 3:1 2:1 1:3  0:6", velocity=60, octave=-1)
    sec_a2 = t
    t = phrase(santur, m, t, a1, velocity=82, tremolo=True)
    t = phrase(santur, m, t, a2, velocity=78, tremolo=True)
    phrase(ney, m, sec_a2, "-:12 1:6 2:6  -:12 3:6 2:6", velocity=64, octave=1)
    t = phrase(santur, m, t, b1, velocity=80, tremolo=True)
    t = phrase(santur, m, t, b2, velocity=78, tremolo=True)
    sec_c = t
    t = phrase(ney, m, t, c1, velocity=80, grace=True)
    t = phrase(ney, m, t, c2, velocity=74, grace=True)
    phrase(santur, m, sec_c, c1, velocity=62, octave=-1, tremolo=True)
    phrase(santur, m, sec_c + 4 * bar, c2, velocity=58, octave=-1, tremolo=True)
    # a last bar leading back to the opening note
    t = phrase(santur, m, t, "0:2 1:1 2:1 3:1 4:1  -:6", velocity=64)
    song.length = t

    # setar: soft plucked tonic and fifth on the strong beats all the way
    for b in range(song.length // bar):
        phrase(setar, m, b * bar, "0:3 4:3" if b % 2 == 0 else "0:3 -1:3", velocity=58, octave=-1)
    drone(pad, m, 0, song.length, degrees=(0, 4), octave=-1, velocity=42, every=4 * bar)
    # the daf breathes in from the ney's entrance and leaves before the descent ends
    rhythm(daf, sec_b, (sec_c - sec_b) // bar, bar, "D:4 R:2 T:2 R:2 T:2", velocity=52)
    rhythm(daf, sec_c, 4, bar, "D:6 R:6", velocity=44)
    return song


# --- The level: lively, Mahur on G, a dancing 6/8 (reng), about 69 s -------------------
def level():
    song = Song("level_music", 168, 6, 8)  # a quarter at 168: two quick beats a bar
    m = Mode("mahur", 67)  # G4
    bar = song.bar()
    santur = song.part("santur", SANTUR, 0, volume=108, pan=50, reverb=40)
    setar = song.part("setar", SETAR, 1, volume=96, pan=80, reverb=35)
    ney = song.part("ney", NEY, 2, volume=90, pan=70, reverb=50)
    kam = song.part("kamancheh", KAMANCHEH, 3, volume=80, pan=40, reverb=50)
    pad = song.part("drone", STRINGS, 4, volume=50, pan=64, reverb=60)
    tombak = song.part("tombak", 0, DRUMS, volume=92, pan=64, reverb=25)

    # The reng's tune: four-bar sentences, skipping and turning.
    a1 = "0:1 2:1 4:1 5:2 4:1  3:1 2:1 3:1 4:3  2:1 1:1 0:1 1:2 2:1  0:6"
    a2 = "4:1 5:1 6:1 7:2 6:1  5:1 4:1 5:1 6:3  4:1 3:1 2:1 3:2 1:1  0:6"
    b1 = "7:2 6:1 5:2 4:1  5:1 6:1 7:1 8:3  7:1 6:1 5:1 4:2 3:1  4:6"
    b2 = "2:1 3:1 4:1 5:1 4:1 3:1  4:2 2:1 0:3  1:1 2:1 3:1 2:1 1:1 -1:1  0:6"
    # Delkash colour: a bar of the lowered sixth and seventh for a moment of shade.
    c1 = "4:1 3:1 2:1 3:2 4:1  5:3 4:3  3:1 2:1 1:1 2:2 3:1  1:6"

    t = 0
    sections = [
        (santur, [a1, a2, a1, a2], dict(velocity=86)),
        (ney, [b1, b2, b1, b2], dict(velocity=90, grace=True)),
        (santur, [c1, a2, c1, b2], dict(velocity=88)),
        (kam, [a1, a2, b1, b2], dict(velocity=88, grace=True)),
    ]
    starts = []
    for part, lines, kw in sections:
        starts.append(t)
        for line in lines:
            t = phrase(part, m, t, line, **kw)
    starts.append(t)
    # the santur doubles the others an octave down on the second and fourth sections
    for k in (1, 3):
        tt = starts[k]
        for line in sections[k][1]:
            tt = phrase(santur, m, tt, line, velocity=66, octave=-1)
    song.length = t

    # setar: the reng's oom-pa, tonic and fifth, with a turn every fourth bar
    for b in range(song.length // bar):
        if b % 4 == 3:
            phrase(setar, m, b * bar, "0:1 1:1 2:1 4:1 2:1 1:1", velocity=70, octave=-1)
        else:
            phrase(setar, m, b * bar, "0:2 4:1 -4:2 4:1", velocity=72, octave=-1)
    drone(pad, m, 0, song.length, degrees=(0, 4), octave=-1, velocity=40, every=8 * bar)
    rhythm(tombak, 0, song.length // bar, bar, "BD:2 T:1 T:1 D:1 T:1 D:2 T:1 RT:1 T:1 T:1", velocity=78)
    return song


# --- The intro: Chahargah on C, a stately flourish under the title, about 3 s ------------
def intro():
    song = Song("intro_title", 100, 4, 4)
    m = Mode("chahargah", 60)
    santur = song.part("santur", SANTUR, 0, 1, volume=110, pan=56, reverb=70)
    ney = song.part("ney", NEY, 2, 3, volume=96, pan=76, reverb=80)
    pad = song.part("drone", STRINGS, 4, 5, volume=70, reverb=90)
    daf = song.part("daf", 0, DRUMS, volume=100, reverb=60)
    # rising santur run through the koron second and sixth, landing on the upper tonic
    t = phrase(santur, m, 0, "0:0.5 1:0.5 2:0.5 3:0.5 4:0.5 5:0.5 6:0.5 7:4.5", velocity=92, tremolo=True)
    phrase(santur, m, 3 * E, "4:1 7:6", velocity=74, octave=-1, tremolo=True)
    phrase(ney, m, 2 * E, "4:2 5:1 4:1 7:5", velocity=90)
    drone(pad, m, 0, t, degrees=(0, 4, 7), octave=-1, velocity=60)
    daf.hit(0, S, BASS_DOM, 70)
    daf.hit(0, S, DOM, 64)
    for k in range(6):  # the rings shiver in a roll before the arrival
        daf.hit(3 * E + k * S // 2, S, RING, 30 + 6 * k)
    daf.hit(4 * E, S, DOM, 76)
    daf.hit(4 * E, S, RING, 60)
    song.length = t
    return song


# --- Stingers: a won level (Mahur, rising) and a lost one (Dashti, falling) ---------------
def win():
    song = Song("win_stinger", 120, 4, 4)
    m = Mode("mahur", 67)
    santur = song.part("santur", SANTUR, 0, volume=112, reverb=60)
    setar = song.part("setar", SETAR, 1, volume=100, pan=80, reverb=50)
    ney = song.part("ney", NEY, 2, volume=96, pan=70, reverb=70)
    daf = song.part("daf", 0, DRUMS, volume=100, reverb=40)
    t = phrase(santur, m, 0, "0:0.5 2:0.5 4:0.5 7:0.5 4:0.5 7:0.5 9:1 11:1 14:4", velocity=96)
    phrase(setar, m, 0, "0:2 4:2 7:5", velocity=84, octave=-1)
    phrase(ney, m, 4 * E, "7:1 9:1 11:5", velocity=92, octave=-1)
    phrase(santur, m, 5 * E, "7:4", velocity=80, tremolo=True)
    for k, (stroke, v) in enumerate([(DOM, 90), (TAK, 70), (TAK, 70), (DOM, 100)]):
        daf.hit(k * E, S, stroke, v)
    daf.hit(5 * E, S, BASS_DOM, 110)
    daf.hit(5 * E, S, RING, 100)
    song.length = t
    return song


def lose():
    song = Song("lose_stinger", 76, 4, 4)
    m = Mode("dashti", 57)  # A3
    ney = song.part("ney", NEY, 0, 1, volume=100, pan=70, reverb=80)
    santur = song.part("santur", SANTUR, 2, 3, volume=100, pan=50, reverb=70)
    pad = song.part("drone", STRINGS, 4, 5, volume=64, reverb=90)
    # the ney sighs down from the fifth through the koron second to the tonic
    t = phrase(ney, m, 0, "4:1.5 5:0.5 4:1 3:1 2:1 1:1.5 0:4", velocity=88, grace=True)
    phrase(santur, m, 2 * E, "2:1 1:1 -1:1 0:4.5", velocity=70, tremolo=True)
    drone(pad, m, 0, t, degrees=(0, 4), octave=-1, velocity=52)
    song.length = t
    return song


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "music")
    os.makedirs(out, exist_ok=True)
    for make, file in ((mainpage, "mainpage.mid"), (level, "level.mid"), (intro, "intro.mid"),
                       (win, "win.mid"), (lose, "lose.mid")):
        song = make()
        song.write(os.path.join(out, file))
        seconds = song.length / TPQ * 60 / song.bpm
        print(f"{file}: {seconds:.1f} s")


if __name__ == "__main__":
    main()
