import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "छोटा करें",
  maximize: "बड़ा करें",
  restore: "पहले जैसा करें",
  close: "बंद करें",
  tray_title: "Quorble चलता रहेगा",
  tray_text: "विंडो बंद करने पर Quorble ट्रे में बना रहता है, जहाँ डाउनलोड और लोकल मॉडल चलते रहते हैं। ट्रे आइकन से इसे फिर खोलें; ट्रे मेनू से बंद करें।",
  tray_ok: "समझ गया",
};

export default titlebar;
