import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "रद्द करें",
  close: "बंद करें",
  back: "वापस",
  retry: "फिर से कोशिश करें",
  ok: "ठीक है",
  done: "हो गया",
  save: "सहेजें",
  delete: "हटाएँ",
  more: "और",
  copy: "कॉपी करें",
  copied: "कॉपी हो गया",
  search: "खोजें",
  loading: "लोड हो रहा है…",
  refresh: "रीफ़्रेश करें",
  sign_in: "साइन इन करें",
  sign_out: "साइन आउट करें",
  show_password: "पासवर्ड दिखाएँ",
  hide_password: "पासवर्ड छिपाएँ",
};

export default common;
