// Screens translate through react-i18next, which needs the client's i18n instance registered.
import '@/lib/i18n';
