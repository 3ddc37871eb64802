import { PlaceholderScreen } from '../../../screens/PlaceholderScreen';

export default function NotificationSettingsRoute() {
  return <PlaceholderScreen title="screens.notification_settings" />;
}
