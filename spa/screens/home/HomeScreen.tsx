import { useTranslation } from 'react-i18next';
import { ChatList } from './ChatList';

/** The home of a narrow window: the chat list. (A wide window keeps the list in its sidebar.) */
export function HomeScreen() {
  const { t } = useTranslation();
  return (
    <section className="home-screen" data-testid="home-screen">
      <h1 className="home-screen__title">{t('screens.chats')}</h1>
      <ChatList />
    </section>
  );
}
