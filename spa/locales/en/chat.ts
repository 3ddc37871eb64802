// Chat message actions and the reading indicator under a message.
export default {
  action_read_aloud: 'Read aloud',
  speaking: 'Speaking…',
  speaking_paused: 'Paused',
  pause_reading: 'Pause reading',
  resume_reading: 'Resume reading',
  stop_reading: 'Stop reading',
  read_aloud_failed: 'Could not read aloud',
  read_aloud_no_audio: 'No audio output device is available.',
  read_aloud_no_voice: 'No voice is installed for this language.',
  read_aloud_unavailable: 'Speech is not available on this device.',
};
